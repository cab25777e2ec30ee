// A single-channel texture atlas of rasterised glyphs, keyed by (codepoint, pixel size).
//
// glyph() rasterises a glyph the first time it is asked for and then returns the cached entry.
// Coverage bitmaps are packed on shelves (rows of similar height) with a 1-pixel gutter so linear
// filtering does not bleed between neighbours. The atlas has a fixed width; when it is full its
// height doubles (existing glyphs keep their pixel rectangles) up to maxHeight, after which every
// glyph is dropped and packing starts again at the same size.
//
// Two counters tell a renderer what to redo. version() changes whenever pixels() changes (new
// glyph, growth, reset): upload the texture again. uvVersion() changes when uvs computed earlier
// became wrong (growth or reset): lay the text out again.
// Both start at 1, so 0 can mean "never uploaded / never laid out".
//
// A Glyph reference stays valid until the next glyph() call. Blank glyphs (spaces) have an empty
// rectangle and take no atlas space. The atlas owns its font. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/text/font.h"

namespace bc {

struct Glyph {
  int x = 0;  // atlas rectangle in pixels, origin top-left
  int y = 0;
  int width = 0;
  int height = 0;
  int bearingX = 0;  // pen position to the bitmap's left edge
  int bearingY = 0;  // baseline to the bitmap's top edge, up positive
  float advance = 0;
  bool missing = false;  // drawn as the .notdef box
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(std::unique_ptr<Font> font, int width = 1024, int initialHeight = 256,
                      int maxHeight = 4096);
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // pixelSize is clamped to [1, Font::kMaxPixelSize].
  const Glyph& glyph(char32_t codepoint, int pixelSize);
  // The main face's line metrics at a pixel size (cached).
  const FontMetrics& metrics(int pixelSize);

  const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // width * height, row-major
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t version() const { return version_; }
  std::uint32_t uvVersion() const { return uvVersion_; }
  Font& font() { return *font_; }

 private:
  struct Shelf {
    int y, height, usedWidth;
  };

  bool place(int w, int h, int& x, int& y);
  bool grow(int neededBottom);
  void reset();

  std::unique_ptr<Font> font_;
  int width_, height_, maxHeight_;
  std::vector<std::uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int shelvesBottom_ = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<int, FontMetrics> metrics_;
  GlyphBitmap scratch_;
  std::uint32_t version_ = 1;
  std::uint32_t uvVersion_ = 1;
};

}  // namespace bc
