// Stage0showTrigger2: closes two side pieces onto the world's x = 0, z = 0, each at its own height.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage0showTrigger2 : public bc::Behaviour {
 public:
  static constexpr float kDefaultRunTime = 2;

  bc::Object* ShowObjL = nullptr;
  bc::Object* ShowObjR = nullptr;
  float RunTime = kDefaultRunTime;  // seconds

  static void describe(bc::Fields<Stage0showTrigger2>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
