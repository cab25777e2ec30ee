// Stage4BoatManager: sails a boat to a fixed place.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage4BoatManager : public bc::Behaviour {
 public:
  bc::Object* BoatObj = nullptr;
  bc::Vec3 TargetLocationVector{0};  // world position
  float MoveTime = 0;                // seconds

  static void describe(bc::Fields<Stage4BoatManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
