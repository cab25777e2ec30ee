// Stage4FireFloorMoveManager: the fiery floor slides to world (-6, 1.65, 1084) and back, 40 s each
// way, endlessly.
#pragma once

#include "platform/behaviour/behaviour.h"

class Stage4FireFloorMoveManager : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kLoopTo{-6, 1.65f, 1084};  // world place
  static constexpr float kLegTime = 40;

  void onCreate() override;
};
