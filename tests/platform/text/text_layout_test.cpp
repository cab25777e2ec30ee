/*
 * Checks the line breaks, alignment and glyph quads that layoutText produces. The fixture owns one
 * atlas and one quad buffer; a layout call replaces the buffer, and lines() and shows() then read
 * it, so they must come after the layout they examine and be given the same style. Expected
 * positions are worked out from the atlas metrics and measureLineWidth, so they follow whatever
 * font was opened.
 */
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/text/utf8.h"
#include "text_test_support.h"

namespace bc {
namespace {

class TextLayout : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    atlas_ = test::openAtlas(error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use atlas_
    // without checking it.
    ASSERT_NE(atlas_, nullptr) << error;
  }

  TextMetrics layout(std::string_view text, float w, float h, const TextStyle& style) {
    return layoutText(*atlas_, text, w, h, style, quads_);
  }

  float lineAdvance(const TextStyle& style) {
    // The distance from one baseline to the next; lineSpacing scales the whole line height.
    return atlas_->metrics(style.pixelSize).lineHeight() * style.lineSpacing;
  }

  // Quads grouped by line, using each quad's vertical centre.
  std::vector<std::vector<GlyphQuad>> lines(const TextStyle& style) {
    std::vector<std::vector<GlyphQuad>> out;
    if (quads_.empty()) return out;
    const float top = quads_.front().y0;
    for (const GlyphQuad& q : quads_) {
      const auto line = static_cast<std::size_t>(std::lround((q.y0 - top) / lineAdvance(style)));
      // A line without ink leaves an empty entry, so later lines keep their index.
      if (out.size() <= line) out.resize(line + 1);
      out[line].push_back(q);
    }
    return out;
  }

  // True when the quad shows the atlas rectangle of `c` at the style's size.
  bool shows(const GlyphQuad& q, char32_t c, const TextStyle& style) {
    const Glyph& g = atlas_->glyph(c, style.pixelSize);
    // Multiplying by the atlas size turns the normalised coordinates back into pixels. Rounding
    // removes the float error before the comparison with the glyph's corner.
    return std::lround(q.u0 * atlas_->width()) == g.x &&
           std::lround(q.v0 * atlas_->height()) == g.y;
  }

  std::unique_ptr<GlyphAtlas> atlas_;
  std::vector<GlyphQuad> quads_;
};

TEST_F(TextLayout, WrapsChineseAnywhereWithinTheBoxWidth) {
  const TextStyle style{.pixelSize = 32, .h = HAlign::Left, .v = VAlign::Top};
  const float advance = atlas_->glyph(U'温', 32).advance;
  // Twelve characters at five per line split into 5, 5 and 2, so the second line starts with the
  // sixth character and the third with the eleventh.
  const float width = 5 * advance + advance / 2;  // room for five characters, not six
  const TextMetrics m = layout("温馨提示系统通知钻石不足", width, 400, style);

  EXPECT_EQ(m.lines, 3);
  EXPECT_LE(m.width, width);
  const auto byLine = lines(style);
  ASSERT_EQ(byLine.size(), 3u);
  EXPECT_EQ(byLine[0].size(), 5u);
  EXPECT_EQ(byLine[1].size(), 5u);
  EXPECT_EQ(byLine[2].size(), 2u);
  EXPECT_TRUE(shows(byLine[1][0], U'统', style));
  EXPECT_TRUE(shows(byLine[2][0], U'不', style));
  for (const GlyphQuad& q : quads_) {
    EXPECT_GE(q.x0, 0);
    EXPECT_LE(q.x1, width);
  }
}

TEST_F(TextLayout, WrapsLatinAtSpacesAndLongWordsAnywhere) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;  // each expected line, laid out alone
    float width;                     // box width, or 0 for the width of the first expected line
  };
  // Spaces at a break disappear, while those inside a line stay, as "need   more" shows. The
  // alphabet has no space to break at, so it must be split inside the word.
  const Case cases[] = {
      {"need more diamonds", {"need more", "diamonds"}, 0},
      {"need   more    diamonds", {"need   more", "diamonds"}, 0},
      {"需要 100 钻石", {"需要 100", "钻石"}, 0},
      {"abcdefghijklmnopqrstuvwxyz", {}, 90},
  };
  // Left and right, so a space kept at either end of a wrapped line would show as an offset.
  for (const Case& c : cases) {
    for (HAlign h : {HAlign::Left, HAlign::Right}) {
      SCOPED_TRACE(testing::Message() << c.text << " h " << static_cast<int>(h));
      const TextStyle style{.pixelSize = 24, .h = h, .v = VAlign::Top};
      // The extra pixel makes sure the first line fits in spite of rounding, and is too little for
      // another word.
      const float width = c.width > 0 ? c.width : measureLineWidth(*atlas_, c.lines[0], 24) + 1;
      const TextMetrics m = layout(c.text, width, 300, style);
      const auto got = lines(style);
      EXPECT_EQ(m.lines, static_cast<int>(got.size()));
      for (const GlyphQuad& q : quads_) {
        EXPECT_GE(q.x0, 0);
        EXPECT_LE(q.x1, width);
      }
      if (c.lines.empty()) {
        EXPECT_GE(got.size(), 3u);  // a word wider than the box breaks inside
        continue;
      }
      ASSERT_EQ(got.size(), c.lines.size());
      std::vector<GlyphQuad> alone;
      for (std::size_t i = 0; i < got.size(); ++i) {
        // An expected line laid out alone in the same box must give the same x positions and
        // glyphs. Heights are not compared, since the line then sits at the top.
        layoutText(*atlas_, c.lines[i], width, 300, style, alone);
        ASSERT_EQ(alone.size(), got[i].size()) << i;
        for (std::size_t k = 0; k < alone.size(); ++k) {
          EXPECT_FLOAT_EQ(alone[k].x0, got[i][k].x0) << i << ":" << k;
          EXPECT_FLOAT_EQ(alone[k].u0, got[i][k].u0);
        }
      }
    }
  }
}

TEST_F(TextLayout, ClosingPunctuationNeverStartsAWrappedLine) {
  const TextStyle style{.pixelSize = 32, .h = HAlign::Left, .v = VAlign::Top};
  const float advance = atlas_->glyph(U'获', 32).advance;
  // "：" would be first on line two; instead "数" moves down with it.
  layout("获得星数获得星数：3", 8 * advance, 300, style);
  auto got = lines(style);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), 7u);
  EXPECT_TRUE(shows(got[1][0], U'数', style));

  // Here six characters fill the line and the comma is the seventh.
  layout("场景光线充足,无须打开车灯", 6 * advance, 300, style);
  got = lines(style);
  ASSERT_GE(got.size(), 2u);
  EXPECT_FALSE(shows(got[1][0], U',', style));
}

TEST_F(TextLayout, AlignsEachLineInTheBox) {
  const float boxW = 300, boxH = 200;
  const std::string first = "需要", second = "钻石不足 +10%";
  for (HAlign h : {HAlign::Left, HAlign::Center, HAlign::Right}) {
    for (VAlign v : {VAlign::Top, VAlign::Middle, VAlign::Bottom}) {
      SCOPED_TRACE(testing::Message()
                   << "h " << static_cast<int>(h) << " v " << static_cast<int>(v));
      const TextStyle style{.pixelSize = 30, .h = h, .v = v};
      const TextMetrics m = layout(first + "\n" + second, boxW, boxH, style);
      ASSERT_EQ(m.lines, 2);
      const FontMetrics& fm = atlas_->metrics(30);
      // Two lines are one advance plus one line height tall: the spacing lies between lines and is
      // not added after the last.
      EXPECT_FLOAT_EQ(m.height, lineAdvance(style) + fm.lineHeight());

      const float top = v == VAlign::Top      ? 0
                        : v == VAlign::Middle ? (boxH - m.height) / 2
                                              : boxH - m.height;
      const auto got = lines(style);
      ASSERT_EQ(got.size(), 2u);
      for (std::size_t i = 0; i < 2; ++i) {
        const std::string& text = i == 0 ? first : second;
        const float w = measureLineWidth(*atlas_, text, 30);
        // The left edge comes from the line's own width, so the two lines start at different
        // places unless they are left-aligned.
        const float left = h == HAlign::Left ? 0 : h == HAlign::Center ? (boxW - w) / 2 : boxW - w;
        const Glyph& g = atlas_->glyph(i == 0 ? U'需' : U'钻', 30);
        // A quad begins bearingX to the right of the pen position and bearingY above the baseline.
        // Undoing both gives the line's origin, and the tolerances leave room for rounding to
        // pixels.
        EXPECT_NEAR(got[i][0].x0 - g.bearingX, left, 0.5f) << "line " << i;
        const float baseline = top + fm.ascender + i * lineAdvance(style);
        EXPECT_NEAR(got[i][0].y0 + g.bearingY, baseline, 1.5f) << "line " << i;
      }
    }
  }
}

TEST_F(TextLayout, ExplicitLineBreaks) {
  // With wrapping off, only the break characters in the text can start a line.
  const TextStyle style{.pixelSize = 24, .h = HAlign::Left, .v = VAlign::Top, .wrap = false};
  struct Case {
    const char* text;
    int lines;
    int quads;
  };
  // "\r\n" is a single break and draws nothing. A break at the end opens one more, empty line, so
  // "\n" alone counts two. Empty text has no lines, but text of spaces has one, without quads.
  const Case cases[] = {
      {"温馨\n提示", 2, 4}, {"温馨\r\n提示", 2, 4}, {"a\n\nb", 3, 2},
      {"系统通知\n", 2, 4}, {"\n", 2, 0},           {"", 0, 0},
      {"   ", 1, 0},
  };
  for (const Case& c : cases) {
    const TextMetrics m = layout(c.text, 1000, 500, style);
    EXPECT_EQ(m.lines, c.lines) << c.text;
    EXPECT_EQ(static_cast<int>(quads_.size()), c.quads) << c.text;
  }
  // Laid out again because the last case in the loop left no quads.
  layout("温馨\n提示", 1000, 500, style);
  ASSERT_EQ(quads_.size(), 4u);
  // Both lines start at the same pen position, so their first quads differ only by the bearings of
  // the two glyphs.
  EXPECT_FLOAT_EQ(quads_[2].x0, quads_[0].x0 + atlas_->glyph(U'提', 24).bearingX -
                                    atlas_->glyph(U'温', 24).bearingX);
  EXPECT_NEAR(quads_[2].y0 - quads_[0].y0, lineAdvance(style), 2.0f);
}

TEST_F(TextLayout, WithoutWrapALongLineOverflowsTheBox) {
  const TextStyle style{.pixelSize = 32, .wrap = false};
  const TextMetrics m = layout("场景光线充足,无须打开车灯", 100, 50, style);
  EXPECT_EQ(m.lines, 1);
  EXPECT_GT(m.width, 100);
  EXPECT_FLOAT_EQ(m.width, measureLineWidth(*atlas_, "场景光线充足,无须打开车灯", 32));
}

TEST_F(TextLayout, DrawsMarkupAndSymbolsAsPlainCharacters) {
  const TextStyle style{.pixelSize = 20};
  // The doubled backslash puts a backslash and an n in the text, two visible characters and not a
  // line break.
  const std::string text = "<color=red>钻石</color> <b>#1</b> {0} %s \\n";
  layout(text, 2000, 100, style);
  std::size_t visible = 0;
  // char may be signed, which would make UTF-8 bytes negative and let them pass as ASCII; the cast
  // prevents that.
  for (char c : text) visible += (c != ' ' && (static_cast<unsigned char>(c) < 0x80)) ? 1 : 0;
  EXPECT_EQ(quads_.size(), visible + 2);  // every ASCII mark plus the two Chinese characters
}

TEST_F(TextLayout, InvalidUtf8ShowsReplacementCharacters) {
  const TextStyle style{.pixelSize = 24};
  // 0xFF and 0xFE can never occur in UTF-8 and give one replacement each. 0xE8 starts a three-byte
  // sequence that the text cuts short and gives a third, so with the valid character there are
  // four quads.
  layout("\xFF\xFE获\xE8", 500, 100, style);
  ASSERT_EQ(quads_.size(), 4u);
  EXPECT_TRUE(shows(quads_[0], kReplacementChar, style));
  EXPECT_TRUE(shows(quads_[2], U'获', style));

  // Random bytes at random widths: nothing to check but that it stays in bounds and terminates.
  std::mt19937 rng(7);
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 39, and the widths below from 0 to 199, so empty text and a box
    // without width can both come up.
    bytes.resize(rng() % 40);
    for (char& b : bytes) b = static_cast<char>(rng());
    const TextStyle s{.pixelSize = static_cast<int>(8 + rng() % 40), .h = HAlign::Right};
    const TextMetrics m = layout(bytes, static_cast<float>(rng() % 200), 100, s);
    EXPECT_GE(m.lines, bytes.empty() ? 0 : 1);
  }
}

TEST_F(TextLayout, RepeatedLayoutReusesTheAtlas) {
  const TextStyle style;
  layout("获得星数：3 场景光线充足,无须打开车灯", 200, 200, style);
  // A copy, because the second layout overwrites quads_.
  const std::vector<GlyphQuad> first = quads_;
  const std::uint32_t version = atlas_->version();
  layout("获得星数：3 场景光线充足,无须打开车灯", 200, 200, style);
  // An unchanged version means that the second pass rasterized nothing. The same inputs then go
  // through the same arithmetic, so the floats below are compared exactly.
  EXPECT_EQ(atlas_->version(), version);
  ASSERT_EQ(quads_.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(quads_[i].x0, first[i].x0);
    EXPECT_EQ(quads_[i].y0, first[i].y0);
    EXPECT_EQ(quads_[i].u0, first[i].u0);
    EXPECT_EQ(quads_[i].v0, first[i].v0);
  }
}

}  // namespace
}  // namespace bc
