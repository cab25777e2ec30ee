// Stage3SnowTrigger: tips the snowman's hat over; anything that drives or falls in sets it off.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3SnowTrigger : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kHatTurn{0, 0, 30};
  static constexpr float kTime = 0.3f;

  bc::Object* SnowManObjHat = nullptr;

  static void describe(bc::Fields<Stage3SnowTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
