// libFuzzer: PNG and JPEG decoding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  // An empty error string must mean acceptance, so the two checks below cover both outcomes: four
  // bytes for each pixel, or a stated reason.
  const auto image = bc::decodeImage(std::span<const uint8_t>(data, size), error, 1024);
  if (image && image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
    __builtin_trap();
  if (!image && error.empty()) __builtin_trap();
  return 0;
}
