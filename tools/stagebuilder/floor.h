// The solid geometry of a stage: floor pieces under the runner's path, the Wall volume below them,
// obstacles and the end door, with the checks that make them fair.
//
// One piece per segment, as wide as the floor, from half a width behind the segment's start to
// half a width past its end: the corner square is covered, and a runner that misses the turn
// drives off the edge just past it, falls and meets the Wall volume. The checks drive a runner box
// along the planned path (and straight on past every turn) against these boxes with the physics'
// own overlap test.
#pragma once

#include <optional>
#include <vector>

#include "stagebuilder/track.h"

namespace stagebuilder {

// The runner's collider (also the car's footprint): width, height, length.
inline constexpr Vec3 kRunnerSize{0.7f, 0.5f, 1.2f};
// Where EndingTrigger slides the door to (world x), over 3 s with easeOutExpo.
inline constexpr float kDoorOpenX = 364.6f;
inline constexpr float kDoorOpenTime = 3.0f;

struct Box {
  Vec3 center{0};
  Vec3 size{1};
  Vec3 rotation{0};  // Euler degrees
};

struct Solids {
  std::vector<Box> pieces;  // pieces[i] carries segment i
  Box wall;                 // the fail volume under the whole track
  std::vector<Box> obstacles;
  std::optional<Box> door;
  double doorTime = 0;  // music time at which the runner reaches the door
};

// Lays out the solids and checks them; may shift the track so the door opens off the track.
// Throws DescriptionError.
Solids planSolids(Track& track);

// Is a runner box at this point (floor level) and heading on some piece?
bool onFloor(const Solids& solids, Vec3 floorPoint, Vec3 heading);

}  // namespace stagebuilder
