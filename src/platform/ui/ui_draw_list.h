// The UI as a renderer sees it: a flat list of quads in drawing order, built each frame from the
// canvas tree (platform/ui/ui_system.h builds it; platform/render draws it).
//
// Coordinates are canvas units with the origin at the canvas centre, y up. A quad is either a
// picture (sprite or downloaded picture; null means plain colour) or a glyph cut from the text
// atlas. `clip` is the scissor rectangle (a scroll view's viewport), in the same units; quads
// without clipping carry a rectangle larger than any canvas.
//
// uvMin is the texture coordinate at the quad's top-left corner and uvMax at its bottom-right
// (v runs down the picture): a whole picture is (0, 0)..(1, 1). A quad whose object is turned
// about z is drawn turned by `angle` (radians, counter-clockwise) about `pivot`; min/max are the
// corners before turning. Glyph quads sample coverage: colour = tint with alpha * coverage.
#pragma once

#include <vector>

#include "platform/image/picture.h"
#include "platform/math/vec.h"

namespace bc {

class GlyphAtlas;

struct UiQuad {
  Vec2 min{0}, max{0};      // corners, canvas units
  Vec2 uvMin{0}, uvMax{1};  // texture coordinates (v down: 0 at the top of the picture)
  Color color{1, 1, 1, 1};  // tint with every alpha group above already multiplied in
  const Picture* picture = nullptr;
  bool glyph = false;  // sample the glyph atlas (coverage) instead of `picture`
  Vec2 clipMin{-1e9f}, clipMax{1e9f};
  float angle = 0;  // radians, counter-clockwise, about pivot
  Vec2 pivot{0};
};

struct UiDrawList {
  Vec2 canvasSize{1080, 1920};
  std::vector<UiQuad> quads;
  const GlyphAtlas* atlas = nullptr;  // for glyph quads
  void clear() { quads.clear(); }
};

}  // namespace bc
