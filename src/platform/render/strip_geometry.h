// World-space geometry the renderer rebuilds every frame: line renderers as camera-facing strips
// and burst effects as billboarded sparks. Plain CPU code, so it is testable without a context.
//
// A line becomes a triangle strip of two vertices per position: the strip turns about the line
// to face the camera, its width and colour go from start to end by the length travelled, and u runs
// along it (0..1 over the whole line, or 0, 1, 2... per position when the texture repeats per
// segment); v is 0 on one edge and 1 on the other. Lines with fewer than two positions add nothing.
//
// A burst adds `sparks` quads (two triangles each) flying out from its centre along fixed, evenly
// spread directions, reaching `radius` as they fade out at the end of the lifetime.
#pragma once

#include <vector>

#include "platform/math/vec.h"
#include "platform/render/render_components.h"

namespace bc {

struct StripVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

// The parts of the view the strips face.
struct ViewFacing {
  Vec3 eye{0};
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  bool orthographic = false;
};

// Appends the strip of `line`; `toWorld` maps its positions when it does not use world space.
// Returns the number of vertices added.
size_t appendLineStrip(const LineRenderer& line, const Mat4& toWorld, const ViewFacing& view,
                       std::vector<StripVertex>& out);

// Appends the sparks of a burst centred at `centre` (6 vertices a spark). Returns the count added.
size_t appendBurstSparks(const BurstEffect& burst, Vec3 centre, const ViewFacing& view,
                         std::vector<StripVertex>& out);

}  // namespace bc
