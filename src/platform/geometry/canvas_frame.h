// Where the portrait canvas stands in a window of any shape.
//
// The canvas keeps an aspect (width / height) from 9:21 (tallest) to 9:16 (widest). A window
// inside that range is all canvas; a wider one shows the canvas at full height, centred, with
// bars at the sides (pillarbox); a taller one at full width with bars above and below. The
// renderer draws the bars in the scene's background colour, the UI lays out in the frame and the
// window maps the pointer through it.
#pragma once

#include "platform/math/vec.h"

namespace bc {

inline constexpr float kWidestCanvas = 9.0f / 16.0f;
inline constexpr float kTallestCanvas = 9.0f / 21.0f;

// The canvas's rectangle in a window of `size` (any unit): offset from the window's corner and
// size. An empty window gives an empty frame.
struct CanvasFrame {
  Vec2 offset{0};
  Vec2 size{0};
};
CanvasFrame canvasFrame(Vec2 windowSize);

// The same in whole pixels, centred (an odd leftover pixel goes to the far bar).
struct PixelFrame {
  int x = 0, y = 0, width = 0, height = 0;
};
PixelFrame canvasPixels(int width, int height);

}  // namespace bc
