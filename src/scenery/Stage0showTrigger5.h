// Stage0showTrigger5: sends two pieces to their own fixed places in one second.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage0showTrigger5 : public bc::Behaviour {
 public:
  static constexpr float kMoveTime = 1;

  bc::Object* Obj1 = nullptr;
  bc::Object* Obj2 = nullptr;
  bc::Vec3 obj1TargetVecotr{0};  // world position
  bc::Vec3 obj2TargetVecotr{0};  // world position

  static void describe(bc::Fields<Stage0showTrigger5>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
