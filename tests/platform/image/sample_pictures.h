// Pictures made on the spot for the image and HTTP suites: a gradient and its JPEG encoding.
#pragma once

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image/image.h"

namespace bc::test {

// Smooth in both directions so JPEG keeps it within a few levels; alpha varies for PNG checks.
inline Image gradient(int width, int height) {
  Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = 96;
      p[3] = uint8_t(255 - (x + y) % 64);
    }
  return image;
}

inline std::vector<uint8_t> encodeJpeg(const Image& image, int quality = 95) {
  tjhandle tj = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  if (tjCompress2(tj, image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &data, &size,
                  TJSAMP_444, quality, TJFLAG_ACCURATEDCT) == 0)
    out.assign(data, data + size);
  tjFree(data);
  tjDestroy(tj);
  return out;
}

// Largest per-channel difference in colour (alpha ignored: JPEG has none).
inline int maxColourDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

}  // namespace bc::test
