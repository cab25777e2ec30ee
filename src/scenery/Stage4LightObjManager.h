// Stage4LightObjManager: shows lightObj and hides disPlayObj, each only if set.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage4LightObjManager : public bc::Behaviour {
 public:
  bc::Object* lightObj = nullptr;    // optional
  bc::Object* disPlayObj = nullptr;  // optional

  static void describe(bc::Fields<Stage4LightObjManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
