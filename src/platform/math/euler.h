// Euler angles in degrees, the way the game reads and writes rotations.
//
// Euler (x, y, z) turns about world z first, then world x, then world y:
// q = qy * qx * qz. Reading angles back gives each in [0, 360).
// Heading (0, 90, 0) faces +x; (0, 0, 0) faces +z. Forward is q * (0, 0, 1).
#pragma once

#include "platform/math/vec.h"

namespace bc {

Quat eulerToQuat(Vec3 degrees);
// Angles of q, each in [0, 360); near the x = +-90 gimbal pole y is folded into z = 0.
Vec3 quatToEuler(Quat q);
// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);
// The difference to - from wrapped into (-180, 180]: the short way round.
float shortestDelta(float from, float to);

inline Vec3 forwardOf(Quat q) {
  return q * Vec3(0, 0, 1);
}
inline Vec3 upOf(Quat q) {
  return q * Vec3(0, 1, 0);
}
inline Vec3 rightOf(Quat q) {
  return q * Vec3(1, 0, 0);
}

}  // namespace bc
