// libFuzzer: stage descriptions as the stage builder reads them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/json/json_reader.h"
#include "stagebuilder/description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto doc =
      bc::parseJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!doc) return 0;
  try {
    (void)stagebuilder::parseDescription(*doc, "fuzz.json");
  } catch (const std::exception&) {
    // A refused description is an error with a message, which is what the builder prints.
  }
  return 0;
}
