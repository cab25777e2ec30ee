// JPEG through TurboJPEG. Warnings stop the decode: libjpeg would otherwise fill the missing part
// of a truncated file with grey and call it a success. On desktop the library is opened at the
// first JPEG (most runs decode none); the web links it.
#include <turbojpeg.h>

#include <new>

#include "platform/dynlib/library_calls.h"
#include "platform/image/image_local.h"

namespace bc::detail {

namespace {

struct TjCalls {
  decltype(&::tjInitDecompress) initDecompress;
  decltype(&::tjDestroy) destroy;
  decltype(&::tjGetErrorStr2) errorText;
  decltype(&::tjDecompressHeader3) decompressHeader;
  decltype(&::tjDecompress2) decompress;
};

#ifdef __EMSCRIPTEN__
const OpenedCalls<TjCalls>& opened() {
  static const OpenedCalls<TjCalls> o{{&::tjInitDecompress, &::tjDestroy, &::tjGetErrorStr2,
                                       &::tjDecompressHeader3, &::tjDecompress2},
                                      {},
                                      true};
  return o;
}
#else
struct TurboJpeg {
  using Calls = TjCalls;
  static constexpr const char* sonames[] = {"libturbojpeg.so.0"};
  static constexpr const char* package = "libturbojpeg0";
  static constexpr const char* feature = "JPEG: the decoder";
  static constexpr std::tuple symbols{
      Symbol{"tjInitDecompress", &Calls::initDecompress},
      Symbol{"tjDestroy", &Calls::destroy},
      Symbol{"tjGetErrorStr2", &Calls::errorText},
      Symbol{"tjDecompressHeader3", &Calls::decompressHeader},
      Symbol{"tjDecompress2", &Calls::decompress},
  };
};

// Opened once for the process (thread-safe); the library stays loaded.
const OpenedCalls<TjCalls>& opened() {
  return OnFirstUse<TurboJpeg>::opened();
}
#endif

struct TjHandle {
  const TjCalls& tj = opened().calls;
  tjhandle handle = opened().ok ? tj.initDecompress() : nullptr;
  ~TjHandle() {
    if (handle) tj.destroy(handle);
  }
};

// The library opened, the header read and the size checked against the cap: what both the size
// query and the decode refuse before any pixel.
bool openJpeg(const TjHandle& tj, std::span<const uint8_t> bytes, int maxDimension,
              std::string& error, int& width, int& height) {
  if (!opened().ok) {
    error = opened().error;
    return false;
  }
  if (!tj.handle) {
    error = std::string("JPEG: cannot set up the decoder: ") + tj.tj.errorText(nullptr);
    return false;
  }
  int subsampling = 0, colorspace = 0;
  if (tj.tj.decompressHeader(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()),
                             &width, &height, &subsampling, &colorspace) != 0) {
    error = std::string("JPEG: ") + tj.tj.errorText(tj.handle);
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
  if (tj.tj.decompress(tj.handle, bytes.data(), size, image.rgba.data(), width, 0, height,
                       TJPF_RGBA, flags) != 0) {
    error = std::string("JPEG: ") + tj.tj.errorText(tj.handle);
    return std::nullopt;
  }
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace bc::detail
