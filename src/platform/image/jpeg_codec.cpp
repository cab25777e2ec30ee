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

// The header read and the size checked against the cap: what both the size query and the decode
// refuse before any pixel.
bool openJpeg(const TjHandle& tj, std::span<const uint8_t> bytes, int maxDimension,
              std::string& error, int& width, int& height) {
  if (!tj.handle) {
    error = std::string("JPEG: cannot set up the decoder: ") + tjGetErrorStr2(nullptr);
    return false;
  }
  int subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                          &height, &subsampling, &colorspace) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "JPEG: the header gives no picture size";
    return false;
  }
  if (width > maxDimension || height > maxDimension) {
    error = "JPEG: " + dimensionError(width, height, maxDimension);
    return false;
  }
  return true;
}

}  // namespace

std::optional<ImageSize> readJpegSize(std::span<const uint8_t> bytes, std::string& error,
                                      int maxDimension) {
  TjHandle tj;
  int width = 0, height = 0;
  if (!openJpeg(tj, bytes, maxDimension, error, width, height)) return std::nullopt;
  return ImageSize{width, height};
}

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string& error,
                                int maxDimension) {
  TjHandle tj;
  int width = 0, height = 0;
  if (!openJpeg(tj, bytes, maxDimension, error, width, height)) return std::nullopt;
  const auto size = static_cast<unsigned long>(bytes.size());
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
