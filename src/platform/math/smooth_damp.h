// Smooth damp: a critically damped spring that eases a value toward a moving target.
//
// Each call advances one frame of dt seconds (dt >= 0) and updates the velocity the caller keeps
// between frames (start it at zero). smoothTime is roughly the time to reach the target
// and is raised to at least 0.0001. There is no speed limit. The step never carries the value past
// the target: if it would land beyond the target as seen from the current value, it lands on the
// target and the velocity becomes zero.
#pragma once

#include "platform/math/vec.h"

namespace bc {

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace bc
