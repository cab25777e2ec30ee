// Stage2MovingFloorM1: two floors and a school of fish slide off, each by its own fixed offset.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage2MovingFloorM1 : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kObj1Step{7, 0, 0};
  static constexpr float kObj1Time = 3;
  static constexpr bc::Vec3 kObj2Step{0, 0, -6};
  static constexpr float kObj2Time = 1.5f;
  static constexpr bc::Vec3 kFishesStep{50, 0, 0};
  static constexpr float kFishesTime = 6.4f;

  bc::Object* obj1 = nullptr;
  bc::Object* obj2 = nullptr;
  bc::Object* fishesObj = nullptr;

  static void describe(bc::Fields<Stage2MovingFloorM1>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
