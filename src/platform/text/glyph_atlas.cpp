/*
 * Packs glyph bitmaps into one coverage image and remembers where each went. A miss in glyph()
 * rasterises into a shared scratch bitmap and asks place() for a spot, which may call grow(); when
 * the image cannot get taller, reset() empties it and packing starts over. The version counters
 * move with these changes, so callers can compare them to notice stale uploads or uvs.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>  // Required for: memcpy()
#include <utility>

namespace bc {
namespace {

constexpr int kGutter = 1;

std::uint64_t keyOf(char32_t codepoint, int pixelSize) {
  // The size fills the low 32 bits and the codepoint the high ones, so no two pairs share a key.
  return (static_cast<std::uint64_t>(codepoint) << 32) | static_cast<std::uint32_t>(pixelSize);
}

}  // namespace

GlyphAtlas::GlyphAtlas(std::unique_ptr<Font> font, int width, int initialHeight, int maxHeight)
    : font_(std::move(font)),
      width_(std::max(16, width)),
      height_(std::max(16, initialHeight)),
      maxHeight_(std::max(height_, maxHeight)) {
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

const FontMetrics& GlyphAtlas::metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, Font::kMaxPixelSize);
  auto [it, inserted] = metrics_.try_emplace(pixelSize);
  if (inserted) it->second = font_->metrics(pixelSize);
  return it->second;
}

const Glyph& GlyphAtlas::glyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, Font::kMaxPixelSize);
  const std::uint64_t key = keyOf(codepoint, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  font_->rasterize(codepoint, pixelSize, scratch_);
  Glyph g;
  g.bearingX = scratch_.bearingX;
  g.bearingY = scratch_.bearingY;
  g.advance = scratch_.advance;
  g.missing = scratch_.missing;

  const int w = scratch_.width, h = scratch_.height;
  // A bitmap that could never fit is kept blank (its advance still counts) rather than thrashing.
  const bool fits = w + kGutter <= width_ && h + kGutter <= maxHeight_;
  if (w > 0 && h > 0 && fits) {
    int x = 0, y = 0;
    // place() fails only when a new shelf would pass maxHeight_. After the reset packing starts at
    // row 0 and fits guarantees room, so the second call needs no check.
    if (!place(w, h, x, y)) {
      reset();
      place(w, h, x, y);
    }
    for (int row = 0; row < h; ++row)
      std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * width_ + x],
                  &scratch_.coverage[static_cast<std::size_t>(row) * w],
                  static_cast<std::size_t>(w));
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    ++version_;
  }
  // Stored after any reset(), which clears glyphs_ and would drop the new entry too.
  return glyphs_.emplace(key, g).first->second;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  const int pw = w + kGutter, ph = h + kGutter;
  // Best fit among shelves not much taller than the glyph, so small glyphs do not waste tall rows.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_) {
    // For ph = 20 a shelf may be 20 to 27 high (20 + 5 + 2).
    if (s.height < ph || s.height > ph + ph / 4 + 2 || s.usedWidth + pw > width_) continue;
    if (!best || s.height < best->height) best = &s;
  }
  if (!best) {
    if (shelvesBottom_ + ph > height_ && !grow(shelvesBottom_ + ph)) return false;
    shelves_.push_back({shelvesBottom_, ph, 0});
    shelvesBottom_ += ph;
    best = &shelves_.back();
  }
  x = best->usedWidth;
  y = best->y;
  best->usedWidth += pw;
  return true;
}

bool GlyphAtlas::grow(int neededBottom) {
  // Doubles until it suffices or hits the cap: from 256, a need of 600 gives 1024.
  int h = height_;
  while (h < neededBottom && h < maxHeight_) h = std::min(h * 2, maxHeight_);
  if (h < neededBottom) return false;
  height_ = h;
  // The width never changes, so existing pixels keep their offsets.
  pixels_.resize(static_cast<std::size_t>(width_) * height_, 0);  // rows below are new and clear
  ++version_;
  ++uvVersion_;
  return true;
}

// Keeps the grown height and the cached metrics, which do not depend on packing.
void GlyphAtlas::reset() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  shelves_.clear();
  shelvesBottom_ = 0;
  glyphs_.clear();
  ++version_;
  ++uvVersion_;
}

}  // namespace bc
