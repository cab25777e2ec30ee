#include "platform/math/smooth_damp.h"

#include <algorithm>

namespace bc {

namespace {

// The spring's decay over one frame, a cubic fit of exp(-k) that stays stable for large steps.
float decay(float omegaDt) {
  const float k = omegaDt;
  return 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
}

// Whether two steps point the same way.
bool sameWay(float a, float b) {
  return a * b > 0.0f;
}
bool sameWay(Vec3 a, Vec3 b) {
  return glm::dot(a, b) > 0.0f;
}

template <class T>
T damp(T current, T target, T& velocity, float smoothTime, float dt) {
  const float omega = 2.0f / std::max(0.0001f, smoothTime);
  const float e = decay(omega * dt);
  const T d = current - target;
  const T u = (velocity + omega * d) * dt;
  velocity = (velocity - omega * u) * e;
  const T result = target + (d + u) * e;
  // Past the target: land on it.
  if (sameWay(target - current, result - target)) {
    velocity = T(0.0f);
    return target;
  }
  return result;
}

}  // namespace

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
  return damp(current, target, velocity, smoothTime, dt);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  return damp(current, target, velocity, smoothTime, dt);
}

}  // namespace bc
