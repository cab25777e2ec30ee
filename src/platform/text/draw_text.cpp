/*
 * Lays the text out as quads, then copies each glyph's coverage from the atlas into the image,
 * clipped to the image and blended in the text colour.
 */
#include "platform/text/draw_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bc {

void drawText(GlyphAtlas& atlas, std::string_view utf8, const TextStyle& style, std::uint8_t r,
              std::uint8_t g, std::uint8_t b, std::uint8_t a, int boxX, int boxY, int boxW,
              int boxH, std::uint8_t* rgba, int imgW, int imgH) {
  // Zero alpha would change nothing. Past this check any pixel with coverage has srcA above 0, so
  // the division by outA below is never by zero.
  if (!rgba || imgW <= 0 || imgH <= 0 || a == 0) return;
  std::vector<GlyphQuad> quads;
  layoutText(atlas, utf8, static_cast<float>(boxW), static_cast<float>(boxH), style, quads);

  // Taken after layoutText(), which may add glyphs and grow the atlas: a size read earlier could
  // turn the uvs into wrong pixels.
  const std::vector<std::uint8_t>& atlasPixels = atlas.pixels();
  const int atlasW = atlas.width(), atlasH = atlas.height();
  const float colour[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
  const float alpha = static_cast<float>(a) / (255.0f * 255.0f);  // times coverage: 0..1
  for (const GlyphQuad& q : quads) {
    // Quads map atlas pixels 1:1 on whole-pixel positions, so copy instead of resampling.
    const int srcX = static_cast<int>(std::lround(q.u0 * atlasW));
    const int srcY = static_cast<int>(std::lround(q.v0 * atlasH));
    const int w = static_cast<int>(std::lround(q.x1 - q.x0));
    const int h = static_cast<int>(std::lround(q.y1 - q.y0));
    const int dstX = boxX + static_cast<int>(std::lround(q.x0));
    const int dstY = boxY + static_cast<int>(std::lround(q.y0));
    // Visible part of the glyph, in its own columns: with w = 10, dstX = -3 gives x0 = 3, and dstX
    // = 95 in a 100-pixel image gives x1 = 5. A glyph wholly outside gets an empty range.
    const int x0 = std::max(0, -dstX), x1 = std::min(w, imgW - dstX);
    const int y0 = std::max(0, -dstY), y1 = std::min(h, imgH - dstY);
    for (int y = y0; y < y1; ++y) {
      // Rows start at the first visible column: a box left of the image must not point before it.
      const std::uint8_t* src =
          &atlasPixels[static_cast<std::size_t>(srcY + y) * atlasW + srcX + x0];
      std::uint8_t* dst = rgba + (static_cast<std::size_t>(dstY + y) * imgW + dstX + x0) * 4;
      for (int x = 0; x < x1 - x0; ++x) {
        if (src[x] == 0) continue;
        std::uint8_t* p = dst + static_cast<std::size_t>(x) * 4;
        const float srcA = static_cast<float>(src[x]) * alpha;
        // What still shows of the old pixel. Coverage 51 at a = 255 gives srcA 0.2, so white over
        // opaque black becomes 51 and stays opaque.
        const float dstA = static_cast<float>(p[3]) / 255.0f * (1.0f - srcA);
        const float outA = srcA + dstA;
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(
              std::lround((colour[c] * srcA + static_cast<float>(p[c]) * dstA) / outA));
        p[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0f));
      }
    }
  }
}

}  // namespace bc
