/*
 * Checks how the atlas caches, packs, grows and resets, by comparing the texture under each
 * returned rectangle with the font's own bitmap. Two counters tell the tests what a lookup did:
 * version changes when a glyph is added, and uvVersion changes when growth or a reset makes
 * earlier texture coordinates invalid. A rectangle is therefore good only until the next reset,
 * after which its place may hold another glyph.
 */
#include "platform/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "text_test_support.h"

namespace bc {
namespace {

// The atlas pixels under a glyph's rectangle, row by row.
std::vector<std::uint8_t> pixelsOf(const GlyphAtlas& atlas, const Glyph& g) {
  // One byte per pixel, with rows width() apart in the atlas. The result has the row order of
  // GlyphBitmap::coverage, so the two can be compared directly.
  std::vector<std::uint8_t> out;
  for (int y = g.y; y < g.y + g.height; ++y)
    for (int x = g.x; x < g.x + g.width; ++x)
      out.push_back(atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x]);
  return out;
}

// Counts a 1-pixel margin as part of each glyph: neighbours that touch bleed under filtering.
bool overlaps(const Glyph& a, const Glyph& b) {
  // With a 10 pixel wide glyph at x = 0, a neighbour at x = 10 still counts as overlapping (10 <
  // 11), while one at x = 11 leaves column 10 free and passes.
  return a.x < b.x + b.width + 1 && b.x < a.x + a.width + 1 && a.y < b.y + b.height + 1 &&
         b.y < a.y + a.height + 1;
}

TEST(GlyphAtlas, RasterisesOnceAndHoldsTheFontsBitmap) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  const std::uint32_t empty = atlas->version();

  const Glyph first = atlas->glyph(U'获', 32);
  const std::uint32_t afterFirst = atlas->version();
  EXPECT_NE(afterFirst, empty);
  const Glyph again = atlas->glyph(U'获', 32);
  EXPECT_EQ(atlas->version(), afterFirst);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);

  // Rasterizing past the atlas gives the reference that the cached glyph must equal.
  GlyphBitmap expected;
  ASSERT_TRUE(atlas->font().rasterize(U'获', 32, expected));
  EXPECT_EQ(first.width, expected.width);
  EXPECT_EQ(first.height, expected.height);
  EXPECT_EQ(first.bearingX, expected.bearingX);
  EXPECT_EQ(first.bearingY, expected.bearingY);
  EXPECT_EQ(first.advance, expected.advance);
  EXPECT_EQ(pixelsOf(*atlas, first), expected.coverage);

  const Glyph bigger = atlas->glyph(U'获', 48);
  EXPECT_GT(bigger.height, first.height);
  EXPECT_FALSE(overlaps(bigger, first));

  // A space has an advance but no pixels, so it must not touch the texture.
  const std::uint32_t beforeSpace = atlas->version();
  const Glyph space = atlas->glyph(U' ', 32);
  EXPECT_GT(space.advance, 0);
  EXPECT_EQ(space.width * space.height, 0);
  EXPECT_EQ(atlas->version(), beforeSpace);
}

TEST(GlyphAtlas, PacksDistinctGlyphsIntoSeparateRectangles) {
  std::string error;
  auto atlas = test::openAtlas(error);
  ASSERT_NE(atlas, nullptr) << error;
  const std::u32string text =
      U"获得星数：温馨提示场景光线充足无须打开车灯系统通知需要钻石%/#+-09Ag";
  std::vector<Glyph> glyphs;
  // The size is part of a glyph's identity, so each character takes three rectangles.
  for (int size : {18, 32, 40})
    for (char32_t c : text) glyphs.push_back(atlas->glyph(c, size));

  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    ASSERT_GT(g.width * g.height, 0) << i;
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.width, atlas->width());
    EXPECT_LE(g.y + g.height, atlas->height());
    // Running j up to i compares each pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlaps(g, glyphs[j])) << i << " " << j;
  }
  EXPECT_NE(pixelsOf(*atlas, atlas->glyph(U'获', 32)), pixelsOf(*atlas, atlas->glyph(U'得', 32)));
}

TEST(GlyphAtlas, GrowsKeepingGlyphsThenResetsWhenFull) {
  std::string error;
  // Narrow and short, so a handful of glyphs fills it: three per shelf at 20 px, 6 shelves at most.
  auto atlas = test::openAtlas(error, 64, 32, 128);
  ASSERT_NE(atlas, nullptr) << error;
  const std::u32string text = U"获得星数温馨提示场景光线充足无须打开车灯系统通知需要";

  std::vector<std::pair<char32_t, std::vector<std::uint8_t>>> kept;
  std::uint32_t uv = atlas->uvVersion();
  bool grew = false, reset = false;
  for (char32_t c : text) {
    const int heightBefore = atlas->height();
    const std::uint32_t versionBefore = atlas->version();
    const Glyph g = atlas->glyph(c, 20);
    // The characters in the text are all different, so each lookup has to add a glyph. There are
    // 26 of them for at most 3 * 6 = 18 places, which forces a reset.
    EXPECT_NE(atlas->version(), versionBefore);
    ASSERT_EQ(atlas->pixels().size(), static_cast<std::size_t>(atlas->width()) * atlas->height());
    GlyphBitmap expected;
    atlas->font().rasterize(c, 20, expected);
    EXPECT_EQ(pixelsOf(*atlas, g), expected.coverage);

    if (atlas->uvVersion() != uv) {
      uv = atlas->uvVersion();
      // Both growth and reset change uvVersion; only growth makes the atlas taller.
      if (atlas->height() > heightBefore) {
        grew = true;
        EXPECT_EQ(atlas->height(), heightBefore * 2);
        // Growing keeps every earlier glyph where it was.
        for (const auto& [old, pixels] : kept) {
          // The version must stand still during the lookup, or the glyph was rasterized again and
          // not kept.
          const std::uint32_t v = atlas->version();
          EXPECT_EQ(pixelsOf(*atlas, atlas->glyph(old, 20)), pixels);
          EXPECT_EQ(atlas->version(), v);
        }
      } else {
        reset = true;
        EXPECT_EQ(atlas->height(), 128);
        // The earlier rectangles are free for reuse now, so only glyphs placed from here on can be
        // compared later. The current one is added below.
        kept.clear();
      }
    }
    kept.emplace_back(c, pixelsOf(*atlas, g));
  }
  EXPECT_TRUE(grew);
  EXPECT_TRUE(reset);
}

}  // namespace
}  // namespace bc
