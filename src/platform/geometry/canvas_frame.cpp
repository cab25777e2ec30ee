/*
 * Fits the canvas by trimming at most one side of the window; canvasPixels rounds canvasFrame's
 * float result rather than working out the shape again.
 */
#include "platform/geometry/canvas_frame.h"

#include <algorithm>
#include <cmath>

namespace bc {

CanvasFrame canvasFrame(Vec2 windowSize) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return {};
  const float aspect = windowSize.x / windowSize.y;
  Vec2 size = windowSize;
  // A 1600 by 900 window gives 900 * 9/16 = 506.25 wide, so each side bar is 546.875.
  if (aspect > kWidestCanvas) size.x = windowSize.y * kWidestCanvas;
  if (aspect < kTallestCanvas) size.y = windowSize.x / kTallestCanvas;
  return {(windowSize - size) * 0.5f, size};
}

PixelFrame canvasPixels(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const CanvasFrame f = canvasFrame({static_cast<float>(width), static_cast<float>(height)});
  const int w = std::clamp(static_cast<int>(std::lround(f.size.x)), 1, width);
  const int h = std::clamp(static_cast<int>(std::lround(f.size.y)), 1, height);
  // Offsets come from the rounded size, so bars and canvas add up to the window exactly: 1601 by
  // 900 gives 547 + 506 + 548.
  return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace bc
