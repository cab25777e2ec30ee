/*
 * Holds the working parts of the camera, animation, burst and sky components. The camera derives
 * its matrices from its object's pose on each call. Playback keeps a clip index and a time: play()
 * sets them, onUpdate() advances the time, and apply() writes the sampled pose to the object. The
 * sky turns its profile into three colours on redraw() and counts a version up.
 */
#include "platform/render/render_components.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/log.h"

namespace bc {

// --- Camera ---

Vec3 Camera::viewportToWorld(Vec3 viewport) const {
  // Half extents of the view at the requested distance; the camera looks along its local +z.
  const float halfH =
      orthographic ? orthographicSize : viewport.z * std::tan(glm::radians(fieldOfView) * 0.5f);
  const float halfW = halfH * aspect;
  // Maps 0..1 to -1..1, so x = y = 0.5 lies on the view axis.
  const Vec3 local((viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z);
  return object().position() + object().rotation() * local;
}

Mat4 Camera::viewMatrix() const {
  // Scale of the camera's object does not squash the view: only its pose counts.
  const Mat4 pose =
      glm::translate(Mat4(1), object().position()) * glm::mat4_cast(object().rotation());
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  // The perspective matrix divides by the aspect, so a zero or negative one falls back to a square
  // view.
  const float a = aspect > 0 ? aspect : 1.0f;
  if (orthographic) {
    const float h = orthographicSize, w = h * a;
    return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
  }
  // LH matches the camera's +z forward direction, and NO gives the -1..1 clip depth of OpenGL.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearPlane, farPlane);
}

// --- AnimationClip / AnimationPlayer ---

TransformKey AnimationClip::sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front();
  // Past this line t is below the last key's time, so the scan stops at that key at the latest and
  // keys[i] exists.
  if (t >= keys.back().time) return keys.back();
  // First key after t; keys are few, a linear scan is the cheapest.
  size_t i = 1;
  while (i < keys.size() && keys[i].time <= t) ++i;
  const TransformKey& a = keys[i - 1];
  const TransformKey& b = keys[i];
  const float span = b.time - a.time;
  // With keys at 1 and 3, t = 1.5 gives f = 0.25.
  const float f = span > 0 ? (t - a.time) / span : 1.0f;
  TransformKey k;
  k.time = t;
  k.position = glm::mix(a.position, b.position, f);
  k.rotation = glm::mix(a.rotation, b.rotation, f);
  k.scale = glm::mix(a.scale, b.scale, f);
  return k;
}

namespace {
// currentClip() returns a reference, so the case without a clip needs a string that outlives the
// call.
const std::string kNoClip;
}

const std::string& AnimationPlayer::currentClip() const {
  return current_ >= 0 ? clips[static_cast<size_t>(current_)].name : kNoClip;
}

void AnimationPlayer::play(const std::string& clip) {
  // When several clips share a name, the first one is played.
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name == clip) {
      current_ = static_cast<int>(i);
      time_ = 0;
      const Object& o = object();
      // Taken before apply() moves the object, so restarting a relative clip continues from where
      // the object now stands.
      base_ = {0, o.localPosition(), o.localEuler(), o.localScale()};
      apply();
      return;
    }
  }
  current_ = -1;
  if (Log* log = services().log)
    log->error("AnimationPlayer on " + object().path() + ": no clip '" + clip + "'");
}

void AnimationPlayer::stop() {
  // The object keeps the pose it was last given.
  current_ = -1;
  time_ = 0;
}

void AnimationPlayer::onCreate() {
  if (!playOnStart.empty()) play(playOnStart);
}

void AnimationPlayer::onUpdate() {
  if (current_ < 0) return;
  const AnimationClip& clip = clips[static_cast<size_t>(current_)];
  time_ += deltaTime();
  const float len = clip.length();
  if (clip.loop) {
    // Wrapping keeps the overshoot: with length 2, time 2.3 becomes 0.3. A zero length is kept
    // away from fmod, which would return NaN.
    time_ = len > 0 ? std::fmod(time_, len) : 0.0f;
    apply();
  } else if (time_ >= len) {
    time_ = len;
    apply();
    // Cleared only after apply(), which uses current_ as an index.
    current_ = -1;
  } else {
    apply();
  }
}

void AnimationPlayer::apply() {
  const AnimationClip& clip = clips[static_cast<size_t>(current_)];
  // sample() would return the default pose here and move the object to its local origin.
  if (clip.keys.empty()) return;
  TransformKey k = clip.sample(time_);
  if (clip.relative) {
    k.position += base_.position;
    k.rotation += base_.rotation;
    k.scale *= base_.scale;
  }
  Object& o = object();
  if (clip.animatesPosition) o.setLocalPosition(k.position);
  if (clip.animatesRotation) o.setLocalEuler(k.rotation);
  if (clip.animatesScale) o.setLocalScale(k.scale);
}

// --- BurstEffect ---

void BurstEffect::onUpdate() {
  // Keeps destroy() from being called again should another update arrive.
  if (ended_) return;
  age_ += deltaTime();
  if (age_ >= lifetime) {
    ended_ = true;
    object().destroy();
  }
}

// --- SkyController ---

bool SkyController::evaluate(const SkyColorGroup& group, float timeOfDay, Color& out) {
  const auto& keys = group.keys;
  if (keys.empty()) return false;
  if (keys.size() == 1) {
    out = keys.front().color;
    return true;
  }
  // fmod keeps the sign, hence the second round: -1 becomes 23, and 25 becomes 1.
  const float t = std::fmod(std::fmod(timeOfDay, 24.0f) + 24.0f, 24.0f);
  // The keys either side of t on the 24-hour circle, without assuming they are sorted.
  const ColorKey* prev = nullptr;
  const ColorKey* next = nullptr;
  const ColorKey* first = &keys.front();
  const ColorKey* last = &keys.front();
  for (const auto& k : keys) {
    // Of keys sharing a time, prev takes the last listed and next the first listed.
    if (k.time <= t && (!prev || k.time >= prev->time)) prev = &k;
    if (k.time > t && (!next || k.time < next->time)) next = &k;
    if (k.time < first->time) first = &k;
    if (k.time > last->time) last = &k;
  }
  if (!prev) prev = last;   // before the earliest key: coming from yesterday's last one
  if (!next) next = first;  // after the latest key: heading for tomorrow's first one
  float span = next->time - prev->time;
  float into = t - prev->time;
  // Crossing midnight makes both differences negative: keys at 22 and 6 with t = 1 give span -16 +
  // 24 = 8 and into -21 + 24 = 3, a blend of 0.375.
  if (span <= 0) span += 24;
  if (into < 0) into += 24;
  out = glm::mix(prev->color, next->color, span > 0 ? std::clamp(into / span, 0.0f, 1.0f) : 0.0f);
  return true;
}

void SkyController::redraw() {
  for (const auto& g : profile.groups) {
    Color* target = g.name == "SkyUpperColorKey"    ? &upper
                    : g.name == "SkyMiddleColorKey" ? &middle
                    : g.name == "SkyLowerColorKey"  ? &lower
                                                    : nullptr;
    // Groups with other names are skipped.
    if (target) evaluate(g, timeOfDay, *target);
  }
  // Counts each redraw, even one that leaves the colours as they were.
  ++version_;
}

}  // namespace bc
