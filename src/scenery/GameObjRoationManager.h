// GameObjRoationManager: turns one piece of scenery to a world rotation when the runner drives in.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class GameObjRoationManager : public bc::Behaviour {
 public:
  static constexpr bc::Ease kEase = bc::Ease::InOutQuad;

  bc::Object* RoationObj = nullptr;
  float RunTime = 0;         // seconds
  bc::Vec3 TargetVector{0};  // Euler degrees

  static void describe(bc::Fields<GameObjRoationManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
