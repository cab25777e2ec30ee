// Pictures in memory: decoding PNG and JPEG into 8-bit RGBA, writing PNG.
//
// decodeImage() tells the format by its signature (PNG or JPEG; anything else is refused) and
// always yields RGBA rows, top row first, 4 bytes a pixel, no padding: palette, grey and 16-bit
// PNGs are expanded or reduced to it, pictures without alpha get 255. The size stated in the header
// is checked against maxDimension (per side) before any pixel memory is taken, so a forged header
// cannot make us allocate gigabytes. Malformed, truncated or unsupported data yields nullopt and a
// one-line reason in `error`; it never throws, aborts or leaks. JPEG warnings (a truncated file
// decodes to grey rows otherwise) count as errors: a half picture is not a picture.
//
// readImageSize() runs the same checks as decodeImage() up to the first pixel (signature, header,
// cap, pixel layout) and gives the size, without taking pixel memory: a picture can be known at
// once and decoded when its pixels are needed. Faults in the pixel data itself only decoding finds.
//
// writePng() writes the picture to a temporary file next to the target and renames it over the
// target, so a failed write leaves any existing file as it was.
//
// Thread-safe: no shared state; the HTTP fetch decodes on a worker thread.
// Depends on: libpng, libturbojpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bc {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

std::optional<Image> decodeImage(std::span<const uint8_t> bytes, std::string& error,
                                 int maxDimension = 4096);

struct ImageSize {
  int width = 0, height = 0;
};

std::optional<ImageSize> readImageSize(std::span<const uint8_t> bytes, std::string& error,
                                       int maxDimension = 4096);

// A picture file's bytes, refused when it is too large to be a picture; errors name the file.
std::optional<std::vector<uint8_t>> readImageFile(const std::filesystem::path& file,
                                                  std::string& error);

std::optional<Image> loadImageFile(const std::filesystem::path& file, std::string& error,
                                   int maxDimension = 4096);

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace bc
