/*
 * Turns lines and bursts into vertices appended to a caller's buffer, leaving what is already
 * there untouched and returning how many were added. Lines are walked twice, first to measure
 * their length and then to emit a pair of vertices at each position. Bursts are computed from
 * their age alone, so no spark state is kept between calls.
 */
#include "platform/render/strip_geometry.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

// The fallback covers vectors too short to give a direction, where dividing by the length would
// produce NaN or huge values.
Vec3 safeNormalize(Vec3 v, Vec3 fallback) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

}  // namespace

size_t appendLineStrip(const LineRenderer& line, const Mat4& toWorld, const ViewFacing& view,
                       std::vector<StripVertex>& out) {
  const size_t n = line.positions.size();
  if (n < 2) return 0;
  const auto at = [&](size_t i) {
    const Vec3 p = line.positions[i];
    return line.useWorldSpace ? p : Vec3(toWorld * Vec4(p, 1));
  };
  float total = 0;
  for (size_t i = 1; i < n; ++i) total += glm::length(at(i) - at(i - 1));

  const size_t first = out.size();
  float travelled = 0;
  // Gives the first position a usable side when its own cross product vanishes.
  Vec3 lastSide = view.right;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = at(i);
    if (i > 0) travelled += glm::length(p - at(i - 1));
    const Vec3 ahead = i + 1 < n ? at(i + 1) : p;
    const Vec3 behind = i > 0 ? at(i - 1) : p;
    // An inner position takes its direction from both neighbours, so adjoining segments share one
    // vertex pair; the two ends use their single neighbour.
    const Vec3 tangent = safeNormalize(ahead - behind, Vec3(0, 0, 1));
    const Vec3 toEye =
        view.orthographic ? -view.forward : safeNormalize(view.eye - p, -view.forward);
    // A segment pointing at the eye has no facing side; keep the previous one.
    const Vec3 side = safeNormalize(glm::cross(tangent, toEye), lastSide);
    lastSide = side;
    // Positions at distances 0, 1 and 4 get f = 0, 0.25 and 1. If all positions coincide, the
    // index is used instead, and n >= 2 keeps that divisor above zero.
    const float f = total > 0 ? travelled / total : float(i) / float(n - 1);
    const float half = 0.5f * glm::mix(line.startWidth, line.endWidth, f);
    const Color c = glm::mix(line.startColor, line.endColor, f);
    const float u = line.repeatPerSegment ? float(i) : f;
    out.push_back({p + side * half, {u, 0}, c});
    out.push_back({p - side * half, {u, 1}, c});
  }
  return out.size() - first;
}

size_t appendBurstSparks(const BurstEffect& burst, Vec3 centre, const ViewFacing& view,
                         std::vector<StripVertex>& out) {
  if (burst.sparks <= 0 || burst.lifetime <= 0) return 0;
  const float t = std::clamp(burst.age() / burst.lifetime, 0.0f, 1.0f);
  const float reach = burst.radius * (1 - (1 - t) * (1 - t));  // fast out, slowing down
  // Sparks shrink to half size over the lifetime, but not below 0.01.
  const float size = std::max(burst.radius * 0.12f * (1 - 0.5f * t), 0.01f);
  Color c = burst.color;
  // Halfway through, alpha is down to a quarter while reach is already 0.75 of the radius.
  c.a *= (1 - t) * (1 - t);
  const Vec3 r = view.right * size, u = view.up * size;
  const size_t first = out.size();
  for (int k = 0; k < burst.sparks; ++k) {
    // Golden-angle spiral on the sphere: even spread, the same for every burst.
    const float y = 1 - 2 * (k + 0.5f) / float(burst.sparks);
    // The max guards the square root against a slightly negative value from rounding.
    const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
    const float phi = 2.39996323f * float(k);
    const Vec3 dir(ring * std::cos(phi), y, ring * std::sin(phi));
    const Vec3 p = centre + dir * reach;
    const StripVertex a{p - r - u, {0, 0}, c}, b{p + r - u, {1, 0}, c}, d{p + r + u, {1, 1}, c},
        e{p - r + u, {0, 1}, c};
    out.insert(out.end(), {a, b, d, a, d, e});
  }
  return out.size() - first;
}

}  // namespace bc
