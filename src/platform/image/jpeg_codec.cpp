// JPEG through TurboJPEG. Warnings stop the decode: libjpeg would otherwise fill the missing part
// of a truncated file with grey and call it a success.
#include <turbojpeg.h>

#include <new>

#include "platform/image/image_local.h"

namespace bc::detail {

namespace {

struct TjHandle {
  tjhandle handle = tjInitDecompress();
  ~TjHandle() {
    if (handle) tjDestroy(handle);
  }
};

}  // namespace

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string& error,
                                int maxDimension) {
  TjHandle tj;
  if (!tj.handle) {
    error = std::string("JPEG: cannot set up the decoder: ") + tjGetErrorStr2(nullptr);
    return std::nullopt;
  }
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.handle, bytes.data(), size, &width, &height, &subsampling,
                          &colorspace) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
    return std::nullopt;
  }
  if (width <= 0 || height <= 0) {
    error = "JPEG: the header gives no picture size";
    return std::nullopt;
  }
  if (width > maxDimension || height > maxDimension) {
    error = "JPEG: " + dimensionError(width, height, maxDimension);
    return std::nullopt;
  }
  Image image;
  try {
    image.rgba.resize(size_t(width) * size_t(height) * 4);
  } catch (const std::bad_alloc&) {
    error = "JPEG: out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
            " picture";
    return std::nullopt;
  }
  // LIMITSCANS refuses progressive files built to make decoding take minutes.
  const int flags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(tj.handle, bytes.data(), size, image.rgba.data(), width, 0, height, TJPF_RGBA,
                    flags) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
    return std::nullopt;
  }
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace bc::detail
