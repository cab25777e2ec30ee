/*
 * Routes in-memory bytes to the PNG or JPEG codec by their leading signature, and moves pictures
 * between disk and memory. Decoding and size reading share one set of checks, so both refuse the
 * same input before a codec runs. File loading chains the bounded file read into the decode.
 * Failures come back as an empty optional or false with the reason in the caller's error string,
 * which successful calls here leave alone.
 */
#include "platform/image/image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/image/image_local.h"

namespace bc {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

template <size_t N>
bool startsWith(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& signature) {
  // The length test must come first: std::equal walks the whole signature and would read past the
  // end of a 5-byte input.
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Pictures come from the network or our own folders; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// The checks both entry points make before the codec's.
const char* refusal(std::span<const uint8_t> bytes, int maxDimension) {
  // The PNG codec casts the cap to unsigned, so a cap of -1 would turn into 4294967295 and let
  // through any size.
  if (maxDimension < 1) return "picture dimension cap must be at least 1";
  if (bytes.empty()) return "picture data is empty";
  if (!startsWith(bytes, kPngSignature) && !startsWith(bytes, kJpegSignature))
    return "picture data is neither PNG nor JPEG";
  return nullptr;
}

}  // namespace

namespace detail {

// Takes long long so that libpng's unsigned 32-bit sizes and TurboJPEG's ints both fit unchanged.
std::string dimensionError(long long width, long long height, int maxDimension) {
  return "picture is " + std::to_string(width) + "x" + std::to_string(height) +
         ", over the cap of " + std::to_string(maxDimension) + " pixels a side";
}

}  // namespace detail

std::optional<Image> decodeImage(std::span<const uint8_t> bytes, std::string& error,
                                 int maxDimension) {
  if (const char* why = refusal(bytes, maxDimension)) {
    error = why;
    return std::nullopt;
  }
  if (startsWith(bytes, kPngSignature)) return detail::decodePng(bytes, error, maxDimension);
  // refusal() has let only two signatures through, so what is not PNG here is JPEG.
  return detail::decodeJpeg(bytes, error, maxDimension);
}

std::optional<ImageSize> readImageSize(std::span<const uint8_t> bytes, std::string& error,
                                       int maxDimension) {
  if (const char* why = refusal(bytes, maxDimension)) {
    error = why;
    return std::nullopt;
  }
  if (startsWith(bytes, kPngSignature)) return detail::readPngSize(bytes, error, maxDimension);
  return detail::readJpegSize(bytes, error, maxDimension);
}

std::optional<std::vector<uint8_t>> readImageFile(const std::filesystem::path& file,
                                                  std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read picture " + file.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Checked before the buffer is allocated; a file of exactly 268435456 bytes still passes.
  if (size > kMaxFileBytes) {
    error = "picture file " + file.string() + " is too large (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that shrank after file_size() makes the read come up short and fail. An empty file
  // passes with no bytes, and decodeImage() then refuses it.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = "cannot read picture " + file.string();
    return std::nullopt;
  }
  return bytes;
}

std::optional<Image> loadImageFile(const std::filesystem::path& file, std::string& error,
                                   int maxDimension) {
  const auto bytes = readImageFile(file, error);
  if (!bytes) return std::nullopt;
  std::string why;
  auto image = decodeImage(*bytes, why, maxDimension);
  // The decoder doesn't know the path, so it is put in front here; readImageFile() errors already
  // name it.
  if (!image) error = file.string() + ": " + why;
  return image;
}

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error) {
  std::vector<uint8_t> encoded;
  std::string why;
  // Encoding comes first, so a picture that cannot be encoded never touches the disk.
  if (!detail::encodePng(image, encoded, why)) {
    error = "cannot write " + file.string() + ": " + why;
    return false;
  }
  // Write beside the target and rename, so a failure never leaves a half file in its place.
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()),
              static_cast<std::streamsize>(encoded.size()));
    // Closing flushes the buffered bytes, so a full disk shows up in the stream state tested next.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      error = "cannot write " + file.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // A separate code keeps the cleanup from overwriting the rename's reason in ec.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace bc
