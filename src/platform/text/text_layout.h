// Lays plain UTF-8 text out in a box as one textured quad per visible glyph.
//
// Positions are pixels in the box's space (origin top-left, y down); uvs address the atlas.
// Lines end at "\n" and, with wrap on, where the next glyph would cross the box width: where the
// Unicode line-breaking rules allow it (libunibreak: between CJK characters, after a hyphen, never
// inside a Latin word or a number), after spaces (spaces at a break are dropped), and anywhere
// inside a word wider than the box. A line never starts with closing
// punctuation such as "，。：)%" or ends with opening punctuation such as "（(" when it can be
// avoided. A line always takes at least one character, so a box narrower than a glyph still shows
// text. Every line is aligned on its own; the block of lines is aligned vertically in the box. Line
// pitch is the font's line height times lineSpacing. Text that does not fit is laid out past the
// box edges; clipping is the caller's choice.
//
// Invalid UTF-8 shows as U+FFFD; control characters other than "\n" draw nothing ("\t" counts as a
// space). There is no markup of any kind: every character is drawn as written.
//
// Quads are valid for the atlas uvVersion() at the time of the call; lay out again when it changes.
// `out` is cleared and refilled, so a caller that reuses it does not allocate in steady state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/glyph_atlas.h"

namespace bc {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  int pixelSize = 32;
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Middle;
  float lineSpacing = 1.2f;
  bool wrap = true;
};

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels in the box's space, origin top-left, y down
  float u0, v0, u1, v1;  // atlas uv
};

struct TextMetrics {
  int lines = 0;
  float width = 0;   // widest line, trailing spaces excluded
  float height = 0;  // from the first line's top to the last line's bottom
};

TextMetrics layoutText(GlyphAtlas& atlas, std::string_view utf8, float boxWidth, float boxHeight,
                       const TextStyle& style, std::vector<GlyphQuad>& out);

// `utf8` when it fits the box (no more lines than the box height holds, at least one; unwrapped,
// no wider than the box); else its longest start that fits with "…" appended (at least one
// character). For labels whose full text is shown elsewhere. Lays out O(log n) times.
std::string fitWithEllipsis(GlyphAtlas& atlas, std::string_view utf8, float boxWidth,
                            float boxHeight, const TextStyle& style);

// Width of the widest "\n"-separated line without wrapping, as layoutText would measure it.
float measureLineWidth(GlyphAtlas& atlas, std::string_view utf8, int pixelSize);

}  // namespace bc
