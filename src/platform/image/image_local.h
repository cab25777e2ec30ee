// Codec entry points behind decodeImage(); the caller has checked the signature and the cap.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace bc::detail {

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string& error,
                               int maxDimension);
std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string& error,
                                int maxDimension);
std::optional<ImageSize> readPngSize(std::span<const uint8_t> bytes, std::string& error,
                                     int maxDimension);
std::optional<ImageSize> readJpegSize(std::span<const uint8_t> bytes, std::string& error,
                                      int maxDimension);
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

// Shared wording for the dimension cap so both codecs report it the same way.
std::string dimensionError(long long width, long long height, int maxDimension);

}  // namespace bc::detail
