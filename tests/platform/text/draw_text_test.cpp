/*
 * Checks the bytes drawText leaves in an RGBA image: where ink may fall, how it blends, and that
 * the state of the atlas does not show in the result. Each test opens an atlas, draws through one
 * helper with a constant colour, and compares pixels with worked numbers or with a second drawing.
 * Comparisons between drawings are exact, so a shift of one pixel or a stale texture coordinate
 * makes them fail.
 */
#include "platform/text/draw_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "text_test_support.h"

namespace bc {
namespace {

// Four bytes per pixel with no padding between rows. The vector starts zeroed, so a new image is
// fully transparent. w and h are declared before rgba because its initialiser uses them, and at()
// does not check its range.
struct Image {
  int w, h;
  std::vector<std::uint8_t> rgba;
  Image(int width, int height) : w(width), h(height), rgba(static_cast<std::size_t>(w) * h * 4) {}
  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
  }
};

void draw(GlyphAtlas& atlas, std::string_view text, const TextStyle& style, int bx, int by, int bw,
          int bh, Image& img, std::uint8_t a = 255) {
  // The three colour channels differ and none is zero, so swapped channels or missing ink show up
  // in the comparisons. Only the opacity varies between tests.
  drawText(atlas, text, style, 250, 200, 10, a, bx, by, bw, bh, img.rgba.data(), img.w, img.h);
}

TEST(DrawText, InksInsideTheBoxOnly) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  // The box covers x 50 to 349 and y 40 to 139 of a 400 by 200 image, which leaves a margin on
  // each side where spilled ink would be counted.
  const int bx = 50, by = 40, bw = 300, bh = 100;
  for (HAlign h : {HAlign::Left, HAlign::Center, HAlign::Right}) {
    for (VAlign v : {VAlign::Top, VAlign::Middle, VAlign::Bottom}) {
      Image img(400, 200);
      draw(*atlas, "获得星数：3", TextStyle{.pixelSize = 40, .h = h, .v = v}, bx, by, bw, bh, img);
      int inside = 0, outside = 0, solid = 0;
      for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
          const std::uint8_t* p = img.at(x, y);
          if (p[3] == 0) continue;
          const bool in = x >= bx && x < bx + bw && y >= by && y < by + bh;
          (in ? inside : outside)++;
          // Straight alpha over a clear image: the colour is the text's whatever the coverage.
          EXPECT_EQ(p[0], 250);
          EXPECT_EQ(p[1], 200);
          EXPECT_EQ(p[2], 10);
          solid += p[3] == 255;
        }
      }
      EXPECT_GT(inside, 500) << static_cast<int>(h) << static_cast<int>(v);
      EXPECT_EQ(outside, 0) << static_cast<int>(h) << static_cast<int>(v);
      EXPECT_GT(solid, 50);
    }
  }
}

TEST(DrawText, DifferentCharactersGiveDifferentPictures) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  const TextStyle style{.pixelSize = 48};
  Image a(80, 80), b(80, 80), again(80, 80);
  draw(*atlas, "获", style, 0, 0, 80, 80, a);
  draw(*atlas, "得", style, 0, 0, 80, 80, b);
  // Drawn after another character, so the glyph now comes from an atlas that has changed since the
  // first picture.
  draw(*atlas, "获", style, 0, 0, 80, 80, again);
  EXPECT_NE(a.rgba, b.rgba);
  EXPECT_EQ(a.rgba, again.rgba);
}

TEST(DrawText, BlendsOverWhatIsThere) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  Image img(120, 80);
  // The background is opaque with no red, so red in a pixel can only come from the text.
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i + 0] = 0;
    img.rgba[i + 1] = 0;
    img.rgba[i + 2] = 200;
    img.rgba[i + 3] = 255;
  }
  draw(*atlas, "钻石", TextStyle{.pixelSize = 40}, 0, 0, 120, 80, img, 128);
  int blended = 0;
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    EXPECT_EQ(img.rgba[i + 3], 255);  // an opaque picture stays opaque
    if (img.rgba[i + 0] == 0) continue;
    ++blended;
    // At most half-way to the text colour, since the text is drawn at half opacity.
    EXPECT_LE(img.rgba[i + 0], 126);
    // Full coverage at opacity 128 takes blue from 200 to about 104.6, so 99 is a loose floor.
    EXPECT_GE(img.rgba[i + 2], 200 - 101);
  }
  EXPECT_GT(blended, 100);
  // A fully covered pixel is the even mix of both colours.
  const float k = 128.0f / 255.0f;
  // Works out to about 125.5, 100.4 and 104.6; the tolerance of 1 below absorbs rounding to bytes.
  const float mix[3] = {250 * k, 200 * k, 10 * k + 200 * (1 - k)};
  bool found = false;
  for (std::size_t i = 0; i < img.rgba.size() && !found; i += 4) {
    // Starts true for each pixel and is cleared by a channel that is off; the loop stops at the
    // first pixel where all three match.
    found = true;
    for (int c = 0; c < 3; ++c) found = found && std::abs(img.rgba[i + c] - mix[c]) <= 1.0f;
  }
  EXPECT_TRUE(found);
}

TEST(DrawText, BoxesPartlyOffTheImageAreClipped) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  const TextStyle style{.pixelSize = 40, .h = HAlign::Left, .v = VAlign::Top};
  Image full(200, 100);
  draw(*atlas, "系统通知", style, 0, 0, 200, 100, full);
  // The same text shifted up-left by (30, 20): what remains must be the same pixels.
  Image clipped(200, 100);
  draw(*atlas, "系统通知", style, -30, -20, 200, 100, clipped);
  // 170 = 200 - 30 and 80 = 100 - 20: the part of the text box that both images show.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 170; ++x)
      ASSERT_EQ(std::vector<std::uint8_t>(clipped.at(x, y), clipped.at(x, y) + 4),
                std::vector<std::uint8_t>(full.at(x + 30, y + 20), full.at(x + 30, y + 20) + 4));
  Image tiny(3, 2);
  draw(*atlas, "系统通知", style, 150, 90, 200, 100, tiny);  // entirely off the image
  for (std::uint8_t c : tiny.rgba) EXPECT_EQ(c, 0);
}

TEST(DrawText, AtlasGrowingOrResettingDuringLayoutGivesTheSamePicture) {
  std::string error;
  auto roomy = test::openAtlas(error);
  ASSERT_NE(roomy, nullptr) << error;
  const TextStyle style{.pixelSize = 20};
  const std::string text = "获得星数：3 钻石";
  Image expected(200, 60);
  draw(*roomy, text, style, 0, 0, 200, 60, expected);

  // Grows twice while laying out.
  auto growing = test::openAtlas(error, 64, 16, 4096);
  ASSERT_NE(growing, nullptr) << error;
  Image grown(200, 60);
  // Growing changes the height that v coordinates are divided by, so quads laid out before it
  // would sample the wrong rows if they were kept.
  draw(*growing, text, style, 0, 0, 200, 60, grown);
  EXPECT_GT(growing->height(), 16);
  EXPECT_EQ(grown.rgba, expected.rgba);

  // Nearly full with other glyphs, so the text's glyphs only fit after a reset.
  auto full = test::openAtlas(error, 64, 128, 128);
  ASSERT_NE(full, nullptr) << error;
  for (char32_t c : std::u32string_view(U"温馨提示场景光线充足无须打开车灯系")) full->glyph(c, 20);
  // Read after the filling, so a change can only come from the drawing below.
  const std::uint32_t uv = full->uvVersion();
  Image afterReset(200, 60);
  draw(*full, text, style, 0, 0, 200, 60, afterReset);
  EXPECT_NE(full->uvVersion(), uv);
  EXPECT_EQ(afterReset.rgba, expected.rgba);
}

}  // namespace
}  // namespace bc
