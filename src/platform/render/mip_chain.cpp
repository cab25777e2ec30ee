/*
 * Uploads an RGBA8 picture and its smaller levels to the bound 2D texture. Each level is averaged
 * from the one before it, so two are enough in memory at a time, and they take turns in two parts
 * of the caller's scratch vector.
 */
#include "platform/render/mip_chain.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/gl_objects.h"  // the GL entry points of this build (desktop or WebGL2)

namespace bc::render_detail {

void halveRgba(const std::uint8_t* src, int width, int height, std::uint8_t* dst) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  // The clamp matters when a side is 1: x = 1 then reads column 0 again.
  const auto at = [&](int x, int y) {
    return src +
           (static_cast<std::size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t *a = at(2 * x, 2 * y), *b = at(2 * x + 1, 2 * y),
                         *c = at(2 * x, 2 * y + 1), *d = at(2 * x + 1, 2 * y + 1);
      std::uint8_t* out = dst + (static_cast<std::size_t>(y) * w + x) * 4;
      // Adding 2 rounds to nearest: a sum of 6 gives 2, where plain division gives 1.
      for (int k = 0; k < 4; ++k)
        out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
}

void uploadWithMips(const std::uint8_t* rgba, int width, int height,
                    std::vector<std::uint8_t>& scratch) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Two buffers in one: the level just made and the one made from it.
  const std::size_t half = static_cast<std::size_t>(std::max(1, width / 2)) *
                           static_cast<std::size_t>(std::max(1, height / 2)) * 4;
  const std::size_t quarter = static_cast<std::size_t>(std::max(1, width / 4)) *
                              static_cast<std::size_t>(std::max(1, height / 4)) * 4;
  // Sized for levels 1 and 2, the largest to land in each part: a 4x4 picture needs 16 + 4 bytes.
  // Resize before taking the pointers, since it may move the storage.
  scratch.resize(half + quarter);
  std::uint8_t* levels[2] = {scratch.data(), scratch.data() + half};
  const std::uint8_t* src = rgba;
  int level = 0;
  for (int w = width, h = height; w > 1 || h > 1; ++level) {
    std::uint8_t* dst = levels[level % 2];
    halveRgba(src, w, h, dst);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    glTexImage2D(GL_TEXTURE_2D, level + 1, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
    src = dst;
  }
  // level is now the index of the 1x1 level: 8x4 goes to 4x2, 2x1, 1x1 and ends at 3. Without this
  // limit GL would expect further levels for mipmapped filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

}  // namespace bc::render_detail
