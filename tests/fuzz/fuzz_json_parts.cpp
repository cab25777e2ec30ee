// libFuzzer: a document parsed in parts is the document parsed whole, or is left to that parse.
// The first byte picks the plan (how small the parts, how many threads); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/json_parts.h"
#include "platform/json/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bc::JsonPartsPlan plan{static_cast<std::size_t>(1 + data[0] % 32), 1 + data[0] / 128};
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto parts = bc::parseJsonInParts(text, bc::kMaxJsonDepth, plan);
  std::string error;
  const auto whole = bc::parseJson(text, error);  // below the parts' size: the whole parse
  // Never a value the whole parse refuses or reads otherwise...
  if (parts && (!whole || *parts != *whole || parts->dump() != whole->dump())) __builtin_trap();
  // ...and no clean document sent the long way (only a leading byte-order mark is, and a text
  // with a NUL byte, where the library stops reading).
  if (whole && !parts && !text.starts_with("\xEF\xBB\xBF") &&
      text.find('\0') == std::string_view::npos)
    __builtin_trap();
  return 0;
}
