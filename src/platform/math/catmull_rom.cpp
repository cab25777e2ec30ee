/*
 * Evaluates a smooth curve through given points. Both samplers share sampleWith, which finds the
 * segment for t and blends four neighbouring control points; one reads them from a stored list,
 * the other computes them on demand through controlPoint.
 */
#include "platform/math/catmull_rom.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

// Compares squared lengths, so 1e-10 stands for a distance of 1e-5.
bool coincide(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// Control point i of the path through `points` (i in [0, n + 1]), computed on demand so that
// sampling needs no buffer of its own.
Vec3 controlPoint(std::span<const Vec3> points, size_t i) {
  // Needs at least one point. The single-point case must return before the end rules, which read
  // points[1] and points[n - 2].
  const size_t n = points.size();
  if (i >= 1 && i <= n) return points[i - 1];
  if (n == 1) return points[0];
  const bool closed = coincide(points.front(), points.back());
  if (i == 0) return closed ? points[n - 2] : 2.0f * points[0] - points[1];
  return closed ? points[1] : 2.0f * points[n - 1] - points[n - 2];
}

// At u = 0 the sum reduces to b and at u = 1 to c, so neighbouring segments meet at the points; a
// and d only shape the bend.
Vec3 segment(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u) {
  const float u2 = u * u;
  const float u3 = u2 * u;
  return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * u3 + (2.0f * a - 5.0f * b + 4.0f * c - d) * u2 +
                 (c - a) * u + 2.0f * b);
}

float clampUnit(float t) {
  return t > 0.0f ? std::min(t, 1.0f) : 0.0f;
}  // NaN -> 0

// Samples a path of `count` control points reached through `at(i)`; count >= 4.
template <typename At>
Vec3 sampleWith(const At& at, size_t count, float t) {
  // With 6 control points there are 3 sections: t = 0.5 scales to 1.5, giving section 1 and u =
  // 0.5. At t = 1 the cap picks section 2 with u = 1 instead of reading past the end.
  const size_t sections = count - 3;
  const float scaled = clampUnit(t) * static_cast<float>(sections);
  const size_t s = std::min(static_cast<size_t>(scaled), sections - 1);
  const float u = scaled - static_cast<float>(s);
  return segment(at(s), at(s + 1), at(s + 2), at(s + 3), u);
}

}  // namespace

std::vector<Vec3> catmullRomControlPoints(std::span<const Vec3> points) {
  std::vector<Vec3> out;
  if (points.empty()) return out;
  out.reserve(points.size() + 2);
  for (size_t i = 0; i < points.size() + 2; ++i) out.push_back(controlPoint(points, i));
  return out;
}

Vec3 catmullRomSample(std::span<const Vec3> controlPoints, float t) {
  const size_t count = controlPoints.size();
  if (count == 0) return Vec3(0.0f);
  if (count < 4) return glm::mix(controlPoints.front(), controlPoints.back(), clampUnit(t));
  return sampleWith([&](size_t i) { return controlPoints[i]; }, count, t);
}

// `points` must not view `out`, which is cleared first. A single point is handled apart because
// its 3 control points hold no section.
void sampleCatmullRom(std::span<const Vec3> points, int samples, std::vector<Vec3>& out) {
  out.clear();
  if (samples <= 0 || points.empty()) return;
  if (points.size() == 1) {
    out.assign(static_cast<size_t>(samples), points[0]);
    return;
  }
  const auto at = [&](size_t i) { return controlPoint(points, i); };
  const size_t count = points.size() + 2;
  out.reserve(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const float t = samples == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(samples - 1);
    out.push_back(sampleWith(at, count, t));
  }
}

}  // namespace bc
