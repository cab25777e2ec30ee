// ShowObjectManager: shows gameObj (isShow) or hides it, directly or (isRoutine) from a routine
// that hides it in its first step and ends a frame later.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class ShowObjectManager : public bc::Behaviour {
 public:
  bc::Object* gameObj = nullptr;
  bool isShow = false;
  bool isRoutine = false;

  static void describe(bc::Fields<ShowObjectManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine HideObject();
};
