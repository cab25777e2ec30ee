#include "platform/text/text_layout.h"

#ifndef BC_NO_UNIBREAK
#include <linebreak.h>  // Required for: is_line_breakable()
#endif

#include <algorithm>
#include <cmath>

#include "platform/text/utf8.h"

namespace bc {
namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Punctuation that must not start a line.
bool isClosing(char32_t c) {
  constexpr std::u32string_view kClosing =
      U",.;:!?)]}%"
      U"，。、；：！？）》」』】〕〉〗〙〛”’…‥·・ー～々〜ぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Punctuation that must not end a line.
bool isOpening(char32_t c) {
  constexpr std::u32string_view kOpening = U"([{（《「『【〔〈〖〘〚“‘";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Between two characters that are not spaces (spaces break on their own): where the Unicode
// line-breaking rules (libunibreak) allow it, and never before closing or after opening
// punctuation.
#ifdef BC_NO_UNIBREAK
// A build without libunibreak (the web one, when its source package cannot be had) keeps the part
// of the rules the game's texts need: a break beside any CJK character and after a hyphen or slash.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
#endif

bool canBreakBetween(char32_t prev, char32_t next) {
  if (isClosing(next) || isOpening(prev)) return false;
#ifdef BC_NO_UNIBREAK
  return isCjk(prev) || isCjk(next) || prev == U'-' || prev == U'/';
#else
  static const bool ready = (init_linebreak(), true);
  (void)ready;
  return is_line_breakable(prev, next, "zh") == LINEBREAK_ALLOWBREAK;
#endif
}

struct GlyphBox {
  int x, y, w, h, bearingX, bearingY;
  float advance;
  float extent() const { return std::max(advance, static_cast<float>(bearingX + w)); }
};

GlyphBox glyphBox(GlyphAtlas& atlas, char32_t cp, int size) {
  const Glyph& g = atlas.glyph(cp, size);
  return {g.x, g.y, g.width, g.height, g.bearingX, g.bearingY, g.advance};
}

// One greedy pass over the text. Quads of the line being built sit at the tail of `out`; a wrap
// finishes the line up to the break and moves the quads after it down to the next line, so
// nothing but `out` is needed. The uv fields hold atlas pixels until the pass ends.
class LayoutPass {
 public:
  LayoutPass(GlyphAtlas& atlas, float boxWidth, const TextStyle& style, std::vector<GlyphQuad>& out)
      : atlas_(atlas), style_(style), boxWidth_(boxWidth), out_(out) {
    size_ = std::clamp(style.pixelSize, 1, Font::kMaxPixelSize);
    const FontMetrics& m = atlas.metrics(size_);
    ascender_ = std::round(m.ascender);
    lineHeight_ = m.lineHeight();
    lineAdvance_ = lineHeight_ * style.lineSpacing;
  }

  void run(std::string_view text) {
    out_.clear();
    char32_t prev = 0;
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t cp = nextCodepoint(text, pos);
      if (cp == U'\n') {
        breakLine(out_.size(), contentEnd_, penX_, contentSeen_);
        prev = 0;
      } else if (isSpace(cp)) {
        const float advance = glyphBox(atlas_, cp == U'\t' ? U' ' : cp, size_).advance;
        penX_ += advance;
        if (hasContent()) break_ = {true, out_.size(), contentEnd_, penX_, contentSeen_};
        prev = cp;
      } else if (!isControl(cp)) {
        addGlyph(prev, cp);
        prev = cp;
      }
    }
    if (!text.empty()) finishLine(out_.size(), contentEnd_);
  }

  // Aligns the block vertically and turns atlas pixels into uvs.
  void finish(float boxHeight) {
    const float blockHeight =
        metrics_.lines > 0 ? (metrics_.lines - 1) * lineAdvance_ + lineHeight_ : 0.0f;
    metrics_.height = blockHeight;
    float dy = 0;
    if (style_.v == VAlign::Middle) dy = std::round((boxHeight - blockHeight) * 0.5f);
    if (style_.v == VAlign::Bottom) dy = std::round(boxHeight - blockHeight);
    const float du = 1.0f / static_cast<float>(atlas_.width());
    const float dv = 1.0f / static_cast<float>(atlas_.height());
    for (GlyphQuad& q : out_) {
      q.y0 += dy;
      q.y1 += dy;
      q.u0 *= du;
      q.u1 *= du;
      q.v0 *= dv;
      q.v1 *= dv;
    }
  }

  const TextMetrics& metrics() const { return metrics_; }

 private:
  struct Break {
    bool valid = false;
    std::size_t quad = 0;  // first quad of the next line
    float lineEnd = 0;     // width of the line that ends here
    float nextStart = 0;   // pen x where the next line begins
    int contentSeen = 0;
  };

  bool hasContent() const { return contentSeen_ > lineContentStart_; }

  float baseline(int line) const { return std::round(line * lineAdvance_) + ascender_; }

  void addGlyph(char32_t prev, char32_t cp) {
    const GlyphBox g = glyphBox(atlas_, cp, size_);
    if (prev != 0 && !isSpace(prev) && hasContent() && canBreakBetween(prev, cp))
      break_ = {true, out_.size(), contentEnd_, penX_, contentSeen_};
    const auto overflows = [&] {
      return style_.wrap && hasContent() && penX_ + g.extent() > boxWidth_ + 0.001f;
    };
    if (overflows() && break_.valid)
      breakLine(break_.quad, break_.lineEnd, break_.nextStart, break_.contentSeen);
    if (overflows()) breakLine(out_.size(), contentEnd_, penX_, contentSeen_);  // inside a word

    if (g.w > 0 && g.h > 0) {
      const float x0 = penX_ + static_cast<float>(g.bearingX);
      const float y0 = baseline(line_) - static_cast<float>(g.bearingY);
      out_.push_back({x0, y0, x0 + g.w, y0 + g.h, static_cast<float>(g.x), static_cast<float>(g.y),
                      static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h)});
    }
    contentEnd_ = penX_ + g.extent();
    penX_ += g.advance;
    ++contentSeen_;
  }

  void finishLine(std::size_t end, float width) {
    float dx = 0;
    if (style_.h == HAlign::Center) dx = std::round((boxWidth_ - width) * 0.5f);
    if (style_.h == HAlign::Right) dx = std::round(boxWidth_ - width);
    for (std::size_t i = lineStart_; i < end; ++i) {
      out_[i].x0 += dx;
      out_[i].x1 += dx;
    }
    metrics_.width = std::max(metrics_.width, width);
    ++metrics_.lines;
  }

  // Ends the current line at quad `quad`; what follows moves to the start of the next line.
  void breakLine(std::size_t quad, float lineEnd, float nextStart, int contentAt) {
    finishLine(quad, lineEnd);
    const float dy = baseline(line_ + 1) - baseline(line_);
    for (std::size_t i = quad; i < out_.size(); ++i) {
      out_[i].x0 -= nextStart;
      out_[i].x1 -= nextStart;
      out_[i].y0 += dy;
      out_[i].y1 += dy;
    }
    ++line_;
    lineStart_ = quad;
    lineContentStart_ = contentAt;
    penX_ -= nextStart;
    contentEnd_ = hasContent() ? contentEnd_ - nextStart : 0.0f;
    break_ = {};
  }

  GlyphAtlas& atlas_;
  const TextStyle& style_;
  float boxWidth_;
  std::vector<GlyphQuad>& out_;
  int size_ = 0;
  float ascender_ = 0, lineHeight_ = 0, lineAdvance_ = 0;

  float penX_ = 0;
  float contentEnd_ = 0;  // right edge of the line's last non-space glyph
  std::size_t lineStart_ = 0;
  int line_ = 0;
  int contentSeen_ = 0;  // non-space glyphs so far, to tell whether a line holds any
  int lineContentStart_ = 0;
  Break break_;
  TextMetrics metrics_;
};

}  // namespace

TextMetrics layoutText(GlyphAtlas& atlas, std::string_view utf8, float boxWidth, float boxHeight,
                       const TextStyle& style, std::vector<GlyphQuad>& out) {
  // Atlas growth changes every uv and a reset moves glyphs, so a pass during which either happened
  // runs again; the glyphs are cached by then. A text whose glyphs cannot all fit at once gives up
  // after a few tries and keeps the last pass.
  for (int attempt = 0;; ++attempt) {
    const std::uint32_t before = atlas.uvVersion();
    LayoutPass pass(atlas, boxWidth, style, out);
    pass.run(utf8);
    if (atlas.uvVersion() == before || attempt == 2) {
      pass.finish(boxHeight);
      return pass.metrics();
    }
  }
}

std::string fitWithEllipsis(GlyphAtlas& atlas, std::string_view utf8, float boxWidth,
                            float boxHeight, const TextStyle& style) {
  const FontMetrics& fm = atlas.metrics(std::clamp(style.pixelSize, 1, Font::kMaxPixelSize));
  const float lineHeight = fm.lineHeight();
  const float pitch = lineHeight * style.lineSpacing;
  int maxLines = 1;
  if (pitch > 0 && boxHeight > lineHeight)
    maxLines += static_cast<int>(std::floor((boxHeight - lineHeight) / pitch + 1e-3f));
  std::vector<GlyphQuad> scratch;
  auto fits = [&](std::string_view t) {
    const TextMetrics m = layoutText(atlas, t, boxWidth, boxHeight, style, scratch);
    return m.lines <= maxLines && (style.wrap || m.width <= boxWidth + 0.5f);
  };
  if (fits(utf8)) return std::string(utf8);

  std::vector<std::size_t> ends;  // byte offset after each codepoint
  for (std::size_t pos = 0; pos < utf8.size();) {
    nextCodepoint(utf8, pos);
    ends.push_back(pos);
  }
  std::string candidate;
  auto shortened = [&](std::size_t k) -> const std::string& {
    candidate.assign(utf8.substr(0, ends[k - 1]));
    while (!candidate.empty() && (candidate.back() == ' ' || candidate.back() == '\n' ||
                                  candidate.back() == '\t' || candidate.back() == '\r'))
      candidate.pop_back();
    candidate += "\u2026";
    return candidate;
  };
  // More text never takes fewer lines, so the longest start that fits is found by halving.
  std::size_t best = 1, lo = 1, hi = ends.size() - 1;
  while (lo <= hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (fits(shortened(mid))) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return shortened(best);
}

float measureLineWidth(GlyphAtlas& atlas, std::string_view utf8, int pixelSize) {
  float widest = 0, penX = 0, contentEnd = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = nextCodepoint(utf8, pos);
    if (cp == U'\n') {
      widest = std::max(widest, contentEnd);
      penX = contentEnd = 0;
    } else if (isSpace(cp)) {
      penX += glyphBox(atlas, cp == U'\t' ? U' ' : cp, pixelSize).advance;
    } else if (!isControl(cp)) {
      const GlyphBox g = glyphBox(atlas, cp, pixelSize);
      contentEnd = penX + g.extent();
      penX += g.advance;
    }
  }
  return std::max(widest, contentEnd);
}

}  // namespace bc
