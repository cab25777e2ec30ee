// ItemActivityManager: the activity badge bobs, its ring sways and its disc spins.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class ItemActivityManager : public bc::Behaviour {
 public:
  bc::Object* ActivityObj = nullptr;
  bc::Object* CDObj = nullptr;
  bc::Object* RingObj = nullptr;

  static void describe(bc::Fields<ItemActivityManager>& f);
  void onCreate() override;
  void onUpdate() override;
};
