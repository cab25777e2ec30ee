// Axis-aligned boxes in world space, the currency of the broadphase.
//
// A box is the closed set min <= p <= max per axis; boxes that only touch count as overlapping.
// A box with min > max on any axis is empty in that sense and overlaps nothing.
#pragma once

#include "platform/math/vec.h"

namespace bc {

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  static Aabb fromCenter(Vec3 center, Vec3 halfExtents) {
    return {center - halfExtents, center + halfExtents};
  }
  Vec3 center() const { return 0.5f * (min + max); }
  Vec3 halfExtents() const { return 0.5f * (max - min); }
};

// The smallest box holding both.
inline Aabb merge(const Aabb& a, const Aabb& b) {
  return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}
inline Aabb merge(const Aabb& a, Vec3 point) {
  return {glm::min(a.min, point), glm::max(a.max, point)};
}

inline bool overlaps(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

inline bool contains(const Aabb& a, Vec3 p) {
  return a.min.x <= p.x && p.x <= a.max.x && a.min.y <= p.y && p.y <= a.max.y && a.min.z <= p.z &&
         p.z <= a.max.z;
}

// Grows every face outward by margin (shrinks for a negative margin).
inline Aabb expand(const Aabb& a, Vec3 margin) {
  return {a.min - margin, a.max + margin};
}
inline Aabb expand(const Aabb& a, float margin) {
  return expand(a, Vec3(margin));
}

}  // namespace bc
