// GameObjMoveManager: slides one piece of scenery to a fixed place when the runner drives in.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class GameObjMoveManager : public bc::Behaviour {
 public:
  bc::Object* MoveObj = nullptr;  // optional: an unset piece is skipped
  bc::Vec3 TargetVector{0};       // world position
  float overTime = 0;             // seconds

  static void describe(bc::Fields<GameObjMoveManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
