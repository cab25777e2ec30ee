/*
 * Moves a value toward a target by one frame of a damped spring; the vector and scalar forms
 * follow the same steps, so a change to one belongs in the other.
 */
#include "platform/math/smooth_damp.h"

#include <algorithm>

namespace bc {

namespace {

// The spring's decay over one frame, a cubic fit of exp(-k) that stays stable for large steps.
float decay(float omegaDt) {
  const float k = omegaDt;
  return 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
}

}  // namespace

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
  const float omega = 2.0f / std::max(0.0001f, smoothTime);
  // From 0 to 10 at rest, with smoothTime 0.2 and dt 0.02: omega is 10, e about 0.819, u is -2,
  // the velocity becomes about 16.4 and the result about 0.17.
  const float e = decay(omega * dt);
  const Vec3 d = current - target;
  const Vec3 u = (velocity + omega * d) * dt;
  velocity = (velocity - omega * u) * e;
  const Vec3 result = target + (d + u) * e;
  // Positive only when the result lies on the far side of the target from the start.
  if (glm::dot(target - current, result - target) > 0.0f) {
    velocity = Vec3(0.0f);
    return target;
  }
  return result;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  const float omega = 2.0f / std::max(0.0001f, smoothTime);
  const float e = decay(omega * dt);
  const float d = current - target;
  const float u = (velocity + omega * d) * dt;
  velocity = (velocity - omega * u) * e;
  const float result = target + (d + u) * e;
  if ((target - current) * (result - target) > 0.0f) {
    velocity = 0.0f;
    return target;
  }
  return result;
}

}  // namespace bc
