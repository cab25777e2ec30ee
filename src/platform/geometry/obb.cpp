#include "platform/geometry/obb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bc {

namespace {

using DVec3 = glm::dvec3;

struct Frame {
  DVec3 center;
  DVec3 axis[3];
  DVec3 half;
};

Frame frameOf(const Obb& box, double grow) {
  const glm::dmat3 r = glm::mat3_cast(glm::normalize(glm::dquat(box.rotation)));
  return {DVec3(box.center), {r[0], r[1], r[2]}, glm::abs(DVec3(box.halfExtents)) + grow};
}

double radiusAlong(const Frame& f, const DVec3& l) {
  return f.half.x * std::fabs(glm::dot(f.axis[0], l)) +
         f.half.y * std::fabs(glm::dot(f.axis[1], l)) +
         f.half.z * std::fabs(glm::dot(f.axis[2], l));
}

// The closed interval [lo, hi] of s for which box a moved by s * dir overlaps box b. Returns false
// when it is empty. With dir = 0 this is the plain overlap test (the interval is all or nothing).
bool overlapInterval(const Frame& a, const Frame& b, const DVec3& dir, double& lo, double& hi) {
  lo = -std::numeric_limits<double>::infinity();
  hi = std::numeric_limits<double>::infinity();
  const DVec3 between = b.center - a.center;
  // Along axis l the boxes overlap while |d - s v| <= r.
  const auto clip = [&](const DVec3& l) {
    const double r = radiusAlong(a, l) + radiusAlong(b, l);
    const double d = glm::dot(between, l);
    const double v = glm::dot(dir, l);
    if (std::fabs(v) < 1e-15) return std::fabs(d) <= r;
    double s0 = (d - r) / v;
    double s1 = (d + r) / v;
    if (s0 > s1) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
    return lo <= hi;
  };
  for (const DVec3& l : a.axis) {
    if (!clip(l)) return false;
  }
  for (const DVec3& l : b.axis) {
    if (!clip(l)) return false;
  }
  for (const DVec3& ea : a.axis) {
    for (const DVec3& eb : b.axis) {
      const DVec3 l = glm::cross(ea, eb);
      const double len2 = glm::dot(l, l);
      // Edges closer than 1e-6 rad to parallel: their cross product carries no reliable
      // direction, and the face normals cover that configuration.
      if (len2 < 1e-12) continue;
      if (!clip(l / std::sqrt(len2))) return false;
    }
  }
  return true;
}

}  // namespace

Vec3 Obb::reach() const {
  const glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
  const Vec3 h = glm::abs(halfExtents);
  // Each world axis sees the box's axes projected on it.
  return glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
}

Aabb Obb::boundsWith(Vec3 reach) const {
  return {center - reach, center + reach};
}

Aabb Obb::bounds() const {
  return boundsWith(reach());
}

bool overlaps(const Obb& a, const Obb& b, float skin) {
  double lo, hi;
  return overlapInterval(frameOf(a, skin), frameOf(b, skin), DVec3(0.0), lo, hi);
}

float penetrationAlong(const Obb& body, const Obb& other, Vec3 axis) {
  const DVec3 dir(axis);
  const double len = glm::length(dir);
  if (!(len > 0.0)) return 0.0f;
  double lo, hi;
  if (!overlapInterval(frameOf(body, 0.0), frameOf(other, 0.0), dir / len, lo, hi)) return 0.0f;
  if (lo > 0.0 || hi < 0.0) return 0.0f;
  return static_cast<float>(hi);
}

ObbContactAxes contactAxes(const Obb& body, const Obb& other, float skin, Vec3 axis) {
  const Frame a = frameOf(body, 0.0);
  const Frame b = frameOf(other, 0.0);
  // frameOf(box, skin) grows the same absolute half extents by the same double.
  const DVec3 grownA = a.half + static_cast<double>(skin);
  const DVec3 grownB = b.half + static_cast<double>(skin);
  ObbContactAxes out;
  DVec3 dir(axis);
  const double len = glm::length(dir);
  out.pushes = len > 0.0;
  if (out.pushes) dir /= len;
  // The radii along l from the same projections, in overlapInterval's order and arithmetic.
  const auto add = [&](const DVec3& l) {
    const double a0 = std::fabs(glm::dot(a.axis[0], l));
    const double a1 = std::fabs(glm::dot(a.axis[1], l));
    const double a2 = std::fabs(glm::dot(a.axis[2], l));
    const double b0 = std::fabs(glm::dot(b.axis[0], l));
    const double b1 = std::fabs(glm::dot(b.axis[1], l));
    const double b2 = std::fabs(glm::dot(b.axis[2], l));
    ObbContactAxes::Axis& x = out.axes[out.count++];
    x.l = l;
    x.grown = (grownA.x * a0 + grownA.y * a1 + grownA.z * a2) +
              (grownB.x * b0 + grownB.y * b1 + grownB.z * b2);
    x.plain = (a.half.x * a0 + a.half.y * a1 + a.half.z * a2) +
              (b.half.x * b0 + b.half.y * b1 + b.half.z * b2);
    x.along = out.pushes ? glm::dot(dir, l) : 0.0;
  };
  for (const DVec3& l : a.axis) add(l);
  for (const DVec3& l : b.axis) add(l);
  for (const DVec3& ea : a.axis) {
    for (const DVec3& eb : b.axis) {
      const DVec3 l = glm::cross(ea, eb);
      const double len2 = glm::dot(l, l);
      if (len2 < 1e-12) continue;  // as in overlapInterval
      add(l / std::sqrt(len2));
    }
  }
  return out;
}

ObbContact contactOf(const ObbContactAxes& axes, Vec3 bodyCenter, Vec3 otherCenter) {
  const DVec3 between = DVec3(otherCenter) - DVec3(bodyCenter);
  bool open = axes.pushes;  // the penetration interval, while it is not known to be empty
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  // Per axis: the grown boxes' overlap test, then the clip of the plain boxes' interval.
  for (int i = 0; i < axes.count; ++i) {
    const ObbContactAxes::Axis& x = axes.axes[i];
    const double d = glm::dot(between, x.l);
    if (!(std::fabs(d) <= x.grown)) return {};
    if (!open) continue;
    if (std::fabs(x.along) < 1e-15) {
      open = std::fabs(d) <= x.plain;
      continue;
    }
    double s0 = (d - x.plain) / x.along;
    double s1 = (d + x.plain) / x.along;
    if (s0 > s1) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
    open = lo <= hi;
  }
  if (!open || lo > 0.0 || hi < 0.0) return {true, 0.0f};
  return {true, static_cast<float>(hi)};
}

ObbContact contactOf(const Obb& body, const Obb& other, float skin, Vec3 axis) {
  return contactOf(contactAxes(body, other, skin, axis), body.center, other.center);
}

bool sweptOverlaps(const Obb& bodyStart, Vec3 bodyEndCenter, const Obb& volume) {
  const DVec3 motion = DVec3(bodyEndCenter) - DVec3(bodyStart.center);
  double lo, hi;
  if (!overlapInterval(frameOf(bodyStart, 0.0), frameOf(volume, 0.0), motion, lo, hi)) return false;
  return lo <= 1.0 && hi >= 0.0;
}

}  // namespace bc
