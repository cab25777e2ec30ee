// JPEG through TurboJPEG. Warnings stop the decode: libjpeg would otherwise fill the missing part
// of a truncated file with grey and call it a success. On desktop the library is opened at the
// first JPEG (most runs decode none); the web links it.
#include <turbojpeg.h>

#include <new>

#include "platform/image/image_local.h"
#ifndef __EMSCRIPTEN__
#include "platform/dynlib/shared_library.h"
#endif

namespace bc::detail {

namespace {

struct TjCalls {
  decltype(&::tjInitDecompress) initDecompress;
  decltype(&::tjDestroy) destroy;
  decltype(&::tjGetErrorStr2) errorText;
  decltype(&::tjDecompressHeader3) decompressHeader;
  decltype(&::tjDecompress2) decompress;
};

struct Opened {
  TjCalls calls{};
  std::string error;
  bool ok = false;
};

Opened open() {
  Opened o;
#ifdef __EMSCRIPTEN__
  o.calls = {&::tjInitDecompress, &::tjDestroy, &::tjGetErrorStr2, &::tjDecompressHeader3,
             &::tjDecompress2};
  o.ok = true;
#else
  SharedLibrary lib({"libturbojpeg.so.0"});
  TjCalls& c = o.calls;
  o.ok = lib && lib.bind("tjInitDecompress", c.initDecompress) &&
         lib.bind("tjDestroy", c.destroy) && lib.bind("tjGetErrorStr2", c.errorText) &&
         lib.bind("tjDecompressHeader3", c.decompressHeader) &&
         lib.bind("tjDecompress2", c.decompress);
  if (!o.ok) o.error = "JPEG: the decoder (package libturbojpeg0) cannot be used: " + lib.error();
#endif
  return o;
}

// Opened once for the process (thread-safe); the library stays loaded.
const Opened& opened() {
  static const Opened o = open();
  return o;
}

struct TjHandle {
  const TjCalls& tj = opened().calls;
  tjhandle handle = opened().ok ? tj.initDecompress() : nullptr;
  ~TjHandle() {
    if (handle) tj.destroy(handle);
  }
};

}  // namespace

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string& error,
                                int maxDimension) {
  if (!opened().ok) {
    error = opened().error;
    return std::nullopt;
  }
  TjHandle tj;
  if (!tj.handle) {
    error = std::string("JPEG: cannot set up the decoder: ") + tj.tj.errorText(nullptr);
    return std::nullopt;
  }
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tj.tj.decompressHeader(tj.handle, bytes.data(), size, &width, &height, &subsampling,
                             &colorspace) != 0) {
    error = std::string("JPEG: ") + tj.tj.errorText(tj.handle);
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
