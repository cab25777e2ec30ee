// A scalable font rasterised on the CPU with FreeType, found through fontconfig.
//
// openDefault() asks fontconfig for Noto Sans CJK SC, or else a sans-serif face, that covers
// Simplified Chinese (the game's texts) and checks that it really has Chinese glyphs; open() takes
// a font file (.ttf/.otf/.ttc, first face). When the main face lacks a character, rasterize() asks
// fontconfig once for another installed face that has it and keeps that face open for later
// characters; when no face has it, the main face's .notdef box is drawn (or a plain box if the
// font's .notdef is blank) and the bitmap is marked `missing`.
//
// Bitmaps are 8-bit coverage, top row first. Advances are rounded to whole pixels so laid-out text
// lands on the pixel grid. Failures return nullptr with a reason in `error`; nothing throws.
// Not thread-safe. Depends on FreeType and fontconfig, which stay out of this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bc {

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int bearingX = 0;  // pen position to the bitmap's left edge
  int bearingY = 0;  // baseline to the bitmap's top edge, up positive
  float advance = 0;
  bool missing = false;                // no face has the character: this is the .notdef box
  std::vector<std::uint8_t> coverage;  // width * height
};

struct FontMetrics {
  float ascender = 0;   // baseline to the top of the line, positive
  float descender = 0;  // baseline to the bottom of the line, negative
  float lineHeight() const { return ascender - descender; }
};

class Font {
  struct Key {
    explicit Key() = default;
  };

 public:
  struct Impl;

  static std::unique_ptr<Font> openDefault(std::string& error);
  static std::unique_ptr<Font> open(const std::filesystem::path& file, std::string& error);

  Font(Key, std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Fills `out` (its buffer is reused). False only when FreeType fails; `out` is then blank.
  // pixelSize is clamped to [1, kMaxPixelSize].
  bool rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out);
  // True when the main face or a fallback face has the character.
  bool hasGlyph(char32_t codepoint);
  FontMetrics metrics(int pixelSize);

  const std::filesystem::path& file() const;
  const std::string& familyName() const;

  static constexpr int kMaxPixelSize = 256;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
