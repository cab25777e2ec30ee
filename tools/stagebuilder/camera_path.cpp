/*
 * Simulates the stage camera once, in fixed steps, and answers visibility questions from the
 * recorded shots. The constructor walks from the track's start to just past its end, applying
 * camera switches, easing the rotation and damping the position toward the runner. The damping
 * carries its velocity from step to step, so a shot depends on all earlier ones and cannot be
 * computed alone. at looks up the nearest shot, and sees and coverage test a point or a box
 * against it.
 */
#include "stagebuilder/camera_path.h"

#include <algorithm>
#include <cmath>

#include "platform/math/easing.h"
#include "platform/math/euler.h"
#include "platform/math/smooth_damp.h"

namespace stagebuilder {

namespace {

bc::Ease easeOf(int changeType) {
  return changeType == 0   ? bc::Ease::Linear
         : changeType == 1 ? bc::Ease::InOutQuad
                           : bc::Ease::OutExpo;
}

// Gives the signed turn of at most 180 degrees: from 350 to 10 the remainder is -340, which
// becomes +20.
float shortestDelta(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

CameraPath::CameraPath(const Track& track) : start_(track.startTime()) {
  const StageDescription& st = track.stage();
  const float halfY = glm::radians(st.camera.fieldOfView * 0.5f);
  tanHalfY_ = std::tan(halfY);
  tanHalfX_ = tanHalfY_ * kViewAspect;

  struct Switch {
    double at;
    const CameraSwitch* c;
  };
  std::vector<Switch> switches;
  for (const CameraSwitch& c : st.cameras) switches.push_back({track.time(c.beat), &c});
  // The loop below takes switches from the front of this list, so they must be in time order.
  std::sort(switches.begin(), switches.end(),
            [](const Switch& a, const Switch& b) { return a.at < b.at; });

  Shot now{track.poseAt(start_).position + st.camera.offset, st.camera.rotation};
  Vec3 offset = st.camera.offset, velocity(0);
  float smooth = st.camera.smoothTime;
  Vec3 turnFrom = now.rotation, turnTo = now.rotation;
  double turnStart = 0;
  float turnTime = 0;
  bc::Ease turnEase = bc::Ease::Linear;
  size_t next = 0;
  const double stop = track.time(st.end.trigger);
  for (double t = start_; t <= track.endTime() + kStep; t += kStep) {
    // A volume acts in the physics step after the runner crossed it.
    while (next < switches.size() && switches[next].at + kStep <= t) {
      const CameraSwitch& c = *switches[next++].c;
      // Starting from the current rotation lets a switch that arrives in mid-turn carry on without
      // a jump. If several fall due in one step, the last one sets the turn.
      turnFrom = now.rotation;
      turnTo = turnFrom + Vec3(shortestDelta(turnFrom.x, c.rotation.x),
                               shortestDelta(turnFrom.y, c.rotation.y),
                               shortestDelta(turnFrom.z, c.rotation.z));
      turnStart = t;
      turnTime = c.time;
      turnEase = easeOf(c.changeType);
      if (c.offset && c.smoothTime) {
        offset = *c.offset;
        smooth = *c.smoothTime;
      }
    }
    if (turnTime > 0 || turnFrom != turnTo) {
      // A turn time of 0 jumps straight to the target and avoids dividing by zero.
      const float u = turnTime > 0
                          ? std::clamp(static_cast<float>((t - turnStart) / turnTime), 0.0f, 1.0f)
                          : 1.0f;
      now.rotation = turnFrom + (turnTo - turnFrom) * bc::ease(turnEase, u);
    }
    // From the end trigger on, the position stays frozen, but turns go on and shots are still
    // recorded.
    if (t < stop)
      now.position = bc::smoothDamp(now.position, track.poseAt(t).position + offset, velocity,
                                    smooth, static_cast<float>(kStep));
    shots_.push_back(now);
  }
}

// Times before the start or after the last step get the first or last shot.
CameraPath::Shot CameraPath::at(double t) const {
  const double i = std::round((t - start_) / kStep);
  return shots_[static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(shots_.size() - 1)))];
}

bool CameraPath::sees(double t, Vec3 point, float margin) const {
  const Shot s = at(t);
  // Moves the point into camera space, where z is the depth ahead. The visible half width is z *
  // tanHalfX_, and the default margin of 0.05 leaves 95 % of it.
  const Vec3 local = glm::inverse(bc::eulerToQuat(s.rotation)) * (point - s.position);
  if (local.z < 0.3f) return false;
  const float k = 1 - margin;
  return std::fabs(local.x) <= local.z * tanHalfX_ * k &&
         std::fabs(local.y) <= local.z * tanHalfY_ * k;
}

}  // namespace stagebuilder

namespace stagebuilder {

float CameraPath::coverage(double t, Vec3 lo, Vec3 hi) const {
  const Shot s = at(t);
  const bc::Quat q = bc::eulerToQuat(s.rotation);
  constexpr int kRays = 7;
  int hits = 0;
  for (int i = 0; i < kRays * kRays; ++i) {
    // Rays pass through the centres of a 7 by 7 grid of cells, so the outermost sit at about
    // -0.857 and 0.857 of the half extents, not on the screen edge.
    const float sx = (static_cast<float>(i % kRays) + 0.5f) / kRays * 2 - 1;
    const float sy = (static_cast<float>(i / kRays) + 0.5f) / kRays * 2 - 1;
    const Vec3 d = q * Vec3(sx * tanHalfX_, sy * tanHalfY_, 1);
    // The slab test: the ray enters every pair of faces before it leaves any.
    float near = 0, far = 1e6f;
    bool hit = true;
    for (int a = 0; a < 3 && hit; ++a) {
      // A ray parallel to this pair of faces can meet the box only if the camera already lies
      // between them; dividing by the tiny component would be meaningless.
      if (std::fabs(d[a]) < 1e-6f) {
        hit = s.position[a] >= lo[a] && s.position[a] <= hi[a];
        continue;
      }
      float t0 = (lo[a] - s.position[a]) / d[a], t1 = (hi[a] - s.position[a]) / d[a];
      if (t0 > t1) std::swap(t0, t1);
      near = std::max(near, t0);
      far = std::min(far, t1);
      hit = near <= far;
    }
    if (hit) ++hits;
  }
  return static_cast<float>(hits) / (kRays * kRays);
}

}  // namespace stagebuilder
