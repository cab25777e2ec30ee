// The mipmap levels of an RGBA8 picture, built on the CPU with a 2x2 box filter and uploaded level
// by level. A software GL builds them with a blit shader it compiles on first use, which cost a
// tenth of a second or more at start-up; this is the same filter, and costs microseconds for the
// game's pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace bc::render_detail {

// Uploads `rgba` (width x height, rows top first) as level 0 of the bound GL_TEXTURE_2D and every
// smaller level down to 1x1. `scratch` holds the levels between calls.
void uploadWithMips(const std::uint8_t* rgba, int width, int height,
                    std::vector<std::uint8_t>& scratch);

// One level down: max(1, w/2) x max(1, h/2); a texel averages the 2x2 block at twice its
// coordinates (clamped at an odd edge), rounded.
void halveRgba(const std::uint8_t* src, int width, int height, std::uint8_t* dst);

}  // namespace bc::render_detail
