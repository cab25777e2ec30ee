// The UI as a renderer sees it: a flat list of quads in drawing order, built each frame from the
// canvas tree (platform/ui/ui_system.h builds it; platform/render draws it).
//
// Coordinates are canvas units with the origin at the canvas centre, y up. A quad is either a
// picture (sprite or downloaded picture; null means plain colour) or a glyph cut from the text
// atlas. `clip` is the scissor rectangle (a scroll view's viewport), in the same units; quads
// without clipping carry the whole canvas.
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
};

struct UiDrawList {
  Vec2 canvasSize{1080, 1920};
  std::vector<UiQuad> quads;
  const GlyphAtlas* atlas = nullptr;  // for glyph quads
  void clear() { quads.clear(); }
};

}  // namespace bc
