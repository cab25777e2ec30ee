// The stage camera over a run from the start, as the game moves it: the follow rig glides after
// the runner (smooth damp toward the runner plus the follow offset), camera switch volumes turn it
// (Euler angles eased from where they are) and change the offset and damping, and the end trigger
// stops the follow. The view rule of the set pieces asks it what the player sees at a moment.
#pragma once

#include <vector>

#include "stagebuilder/track.h"

namespace stagebuilder {

// The screen the view rule assumes: a phone held upright.
inline constexpr float kViewAspect = 9.0f / 16.0f;

class CameraPath {
 public:
  explicit CameraPath(const Track& track);

  struct Shot {
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
  };
  Shot at(double t) const;
  // Is a world point on screen at music time t (inside the frustum, `margin` of the half
  // extents kept clear at the screen's edges)?
  bool sees(double t, Vec3 point, float margin = 0.05f) const;
  // The share of a grid of rays over the screen at music time t that meet an axis-aligned box.
  float coverage(double t, Vec3 lo, Vec3 hi) const;

 private:
  static constexpr double kStep = 1.0 / 60;
  double start_ = 0;
  float tanHalfY_ = 0, tanHalfX_ = 0;
  std::vector<Shot> shots_;
};

}  // namespace stagebuilder
