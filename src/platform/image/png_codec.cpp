// PNG through libpng's classic API. libpng reports errors by longjmp, so every call that may fail
// runs inside a small C-style function that owns the setjmp and holds only trivially destructible
// locals; the libpng structs and the pixel buffer are owned by the C++ caller, whose frame the
// jump never crosses. Encoding uses the simplified API, which keeps its jumps to itself.
#include <png.h>

#include <csetjmp>  // Required for: setjmp() through png_jmpbuf()
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/image/image_local.h"

namespace bc::detail {

namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[200];
};

[[noreturn]] void onPngError(png_structp png, png_const_charp text) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", text ? text : "unknown error");
  png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks and the like) leave a usable picture; keep stderr quiet.
void onPngWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->pos) png_error(png, "data ends early (truncated file)");
  std::memcpy(out, source->data + source->pos, count);
  source->pos += count;
}

bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return true;
}

// Asks libpng for 8-bit RGBA whatever the stored colour type, and reports the resulting row size.
bool setUpRgba(png_structp png, png_infop info, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTrns) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns)
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool readRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct SimplifiedImage {
  png_image image;
  SimplifiedImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~SimplifiedImage() { png_image_free(&image); }
};

}  // namespace

namespace {

// Everything before the pixel rows: the header read, the size checked against the cap and libpng
// set up for RGBA rows. Shared by the size query and the decode, so both refuse the same files.
bool openPng(PngReader& reader, PngSource& source, int maxDimension, std::string& error,
             png_uint_32& width, png_uint_32& height) {
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.png || !reader.info) {
    error = "PNG: cannot set up the decoder";
    return false;
  }
  png_set_read_fn(reader.png, &source, readFromMemory);
  // Our own cap below gives the clearer message; libpng's default limit would fire first.
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);

  if (!readHeader(reader.png, reader.info, &width, &height)) {
    error = std::string("PNG: ") + source.message;
    return false;
  }
  // libpng already refuses a zero size in the header.
  if (width > static_cast<png_uint_32>(maxDimension) ||
      height > static_cast<png_uint_32>(maxDimension)) {
    error = "PNG: " + dimensionError(width, height, maxDimension);
    return false;
  }
  size_t rowBytes = 0;
  if (!setUpRgba(reader.png, reader.info, &rowBytes)) {
    error = std::string("PNG: ") + source.message;
    return false;
  }
  if (rowBytes != size_t{width} * 4) {
    error = "PNG: unsupported pixel layout";
    return false;
  }
  return true;
}

}  // namespace

std::optional<ImageSize> readPngSize(std::span<const uint8_t> bytes, std::string& error,
                                     int maxDimension) {
  PngSource source{bytes.data(), bytes.size(), 0, {}};
  PngReader reader;
  png_uint_32 width = 0, height = 0;
  if (!openPng(reader, source, maxDimension, error, width, height)) return std::nullopt;
  return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string& error,
                               int maxDimension) {
  PngSource source{bytes.data(), bytes.size(), 0, {}};
  PngReader reader;
  png_uint_32 width = 0, height = 0;
  if (!openPng(reader, source, maxDimension, error, width, height)) return std::nullopt;
  const size_t rowBytes = size_t{width} * 4;

  Image image;
  std::vector<png_bytep> rows;
  try {
    image.rgba.resize(rowBytes * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    error = "PNG: out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
            " picture";
    return std::nullopt;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + size_t{y} * rowBytes;
  if (!readRows(reader.png, rows.data())) {
    error = std::string("PNG: ") + source.message;
    return std::nullopt;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  return image;
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    error = "picture has no pixels or its pixel data does not match " +
            std::to_string(image.width) + "x" + std::to_string(image.height);
    return false;
  }
  SimplifiedImage png;
  png.image.width = static_cast<png_uint_32>(image.width);
  png.image.height = static_cast<png_uint_32>(image.height);
  png.image.format = PNG_FORMAT_RGBA;
  // Screenshots are written many a run (the frame tests save one every few seconds of a stage):
  // speed over size, and one pass into a buffer of the largest size instead of measuring first.
  png.image.flags = PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png.image);
  out.resize(size);
  if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    error = std::string("PNG: ") + png.image.message;
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace bc::detail
