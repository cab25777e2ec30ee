// libFuzzer: scripted input files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result =
      bc::parseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  // Refused: no events and a bounded message however long the line.
  if (!result.error.empty() && (!result.events.empty() || result.error.size() > 1024))
    __builtin_trap();
  return 0;
}
