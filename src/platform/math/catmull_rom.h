// Catmull-Rom paths through a list of points, as the tween service and line drawing use them.
//
// A path through points p0..pn-1 is sampled over control points c0..cn+1: the points themselves
// plus one extra before p0 and one after pn-1. The extras extend each end by the difference to its
// neighbour (c0 = 2 p0 - p1). When the first and last points coincide (closer than 1e-5) the path
// is a closed loop and the extras come from the other end instead: c0 = pn-2 and cn+1 = p1, so the
// curve joins itself smoothly.
//
// The parameter t in [0, 1] (clamped) covers the whole path, uniformly per segment regardless of
// segment length: with m = number of control points - 3 segments, t selects segment
// min(floor(t m), m - 1) and the local parameter t m - segment. t = 0 gives p0, t = 1 gives pn-1.
//
// Small inputs: no points give no control points (and no samples); one point gives three copies of
// it and a path that stays on it; two points give a straight line between them. Sampling fewer than
// four control points, which hold no full segment, moves in a straight line from the first to the
// last control point (the origin when there are none).
#pragma once

#include <span>
#include <vector>

#include "platform/math/vec.h"

namespace bc {

std::vector<Vec3> catmullRomControlPoints(std::span<const Vec3> points);

Vec3 catmullRomSample(std::span<const Vec3> controlPoints, float t);

// Replaces out with `samples` points at t = i / (samples - 1), i = 0..samples-1; a single sample is
// the start of the path. Writes nothing for samples <= 0 or no points. Reuses out's storage.
void sampleCatmullRom(std::span<const Vec3> points, int samples, std::vector<Vec3>& out);

}  // namespace bc
