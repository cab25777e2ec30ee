// Stage3FloorTrigger: lifts a floor to height 14 in two seconds.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3FloorTrigger : public bc::Behaviour {
 public:
  static constexpr float kHeight = 14;
  static constexpr float kTime = 2;

  bc::Object* floorObj = nullptr;

  static void describe(bc::Fields<Stage3FloorTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
