#include "platform/geometry/canvas_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasFrame, KeepsThePortraitRangeAndCentresTheCanvas) {
  const struct {
    int w, h;
    bc::PixelFrame frame;
  } cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}},  // 9:16, the widest canvas: no bars
      {900, 2100, {0, 0, 900, 2100}},    // 9:21, the tallest
      {1080, 2340, {0, 0, 1080, 2340}},  // 9:19.5, inside the range
      {1600, 900, {547, 0, 506, 900}},   // landscape: pillarbox
      {800, 800, {175, 0, 450, 800}},
      {601, 1000, {19, 0, 563, 1000}},  // 38 pixels of bars: 19 each side
      {400, 1200, {0, 133, 400, 933}},  // taller than 9:21: bars above and below
      {0, 900, {0, 0, 0, 0}},           // minimised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const bc::PixelFrame f = bc::canvasPixels(c.w, c.h);
    EXPECT_EQ(f.x, c.frame.x);
    EXPECT_EQ(f.y, c.frame.y);
    EXPECT_EQ(f.width, c.frame.width);
    EXPECT_EQ(f.height, c.frame.height);
  }
}

}  // namespace
