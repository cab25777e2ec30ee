// Draws laid-out text into an RGBA8 image on the CPU: for tests and for the build tools that
// paint stage covers and icons (the game itself draws text with the GPU from the same atlas).
//
// The text is laid out in the box (boxX, boxY, boxW, boxH) with layoutText() and blended "over"
// the image in straight (non-premultiplied) alpha, each glyph's coverage scaling `a`. Only the
// image bounds clip, so text that overflows its box shows where it went. rgba is imgW * imgH * 4
// bytes, rows top first. Allocates a quad list per call.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text/text_layout.h"

namespace bc {

void drawText(GlyphAtlas& atlas, std::string_view utf8, const TextStyle& style, std::uint8_t r,
              std::uint8_t g, std::uint8_t b, std::uint8_t a, int boxX, int boxY, int boxW,
              int boxH, std::uint8_t* rgba, int imgW, int imgH);

}  // namespace bc
