/*
 * Exercises Font on real font files: opening the default or a named one, drawing characters into
 * coverage bitmaps, and falling back to another face when the first lacks a character. Opening
 * returns null and fills the error text on failure, so the drawing tests check the pointer first.
 * A character found nowhere is still drawn, as a box with missing set, so a successful rasterize
 * alone does not prove that the glyph exists.
 */
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/text/utf8.h"
#include "support/scratch.h"
#include "text_test_support.h"

namespace bc {
namespace {

bool inked(const GlyphBitmap& g) {
  for (std::uint8_t c : g.coverage)
    if (c > 0) return true;
  return false;
}

TEST(Font, DefaultFontDrawsEveryCharacterOfTheGameTexts) {
  std::string error;
  auto font = Font::openDefault(error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_TRUE(error.empty());

  const FontMetrics m = font->metrics(32);
  EXPECT_GT(m.ascender, 0);
  EXPECT_LT(m.descender, 0);
  EXPECT_GE(m.lineHeight(), 28);
  EXPECT_LE(m.lineHeight(), 64);

  // Holds the box drawn for an absent character, to compare with the real glyphs below.
  GlyphBitmap notdef;
  ASSERT_TRUE(font->rasterize(0x10FFFD, 32, notdef));  // private use: no font has it

  GlyphBitmap g;
  for (std::string_view text : test::kGameTexts) {
    // nextCodepoint moves pos past the character it reads, so the loop header has no step of its
    // own.
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t cp = nextCodepoint(text, pos);
      SCOPED_TRACE(testing::Message()
                   << font->familyName() << " U+" << std::hex << static_cast<std::uint32_t>(cp));
      ASSERT_TRUE(font->rasterize(cp, 32, g));
      EXPECT_TRUE(font->hasGlyph(cp));
      EXPECT_FALSE(g.missing);
      EXPECT_GT(g.advance, 0);
      ASSERT_EQ(g.coverage.size(), static_cast<std::size_t>(g.width) * g.height);
      EXPECT_TRUE(inked(g));
      // Catches a box drawn without missing being set: its size and pixels would equal those of
      // notdef.
      EXPECT_FALSE(g.width == notdef.width && g.height == notdef.height &&
                   g.coverage == notdef.coverage);
    }
  }
}

TEST(Font, CharacterNoFaceHasIsAVisibleNotdefBox) {
  std::string error;
  auto font = Font::openDefault(error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_FALSE(font->hasGlyph(0x10FFFD));
  GlyphBitmap g;
  ASSERT_TRUE(font->rasterize(0x10FFFD, 24, g));
  EXPECT_TRUE(g.missing);
  EXPECT_TRUE(inked(g));
  EXPECT_GT(g.advance, 0);
}

TEST(Font, LatinFontFallsBackToAnInstalledFaceForChinese) {
  const std::filesystem::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(latin)) GTEST_SKIP() << latin << " is not installed";
  std::string error;
  auto font = Font::open(latin, error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->file(), latin);

  GlyphBitmap a, first, second;
  ASSERT_TRUE(font->rasterize(U'A', 32, a));
  EXPECT_FALSE(a.missing);
  EXPECT_TRUE(inked(a));
  // Twice: the second lookup comes from the fallback cache and must give the same glyph.
  ASSERT_TRUE(font->rasterize(U'钻', 32, first));
  ASSERT_TRUE(font->rasterize(U'钻', 32, second));
  EXPECT_FALSE(first.missing);
  EXPECT_TRUE(inked(first));
  EXPECT_EQ(first.coverage, second.coverage);
  // The Latin face has no Chinese characters, so hasGlyph has to count fallback faces too.
  EXPECT_TRUE(font->hasGlyph(U'石'));
}

TEST(Font, OpenFailsWithAReasonForFilesThatAreNotFonts) {
  const auto dir = bctest::testScratchDir("font");
  const auto garbage = dir / "garbage.ttf";
  std::ofstream(garbage) << "this is not a font";
  const auto empty = dir / "empty.ttf";
  // The braces matter: with parentheses this would declare a variable named empty instead of
  // creating the file.
  std::ofstream{empty};

  for (const auto& path : {dir / "missing.ttf", garbage, empty, dir}) {
    std::string error;
    EXPECT_EQ(Font::open(path, error), nullptr) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bc
