/*
 * Copies a value for a log line: cuts it to maxBytes, escapes control bytes, and adds the full
 * length if it was cut.
 */
#include "platform/log/log_value.h"

#include <cstdio>

namespace bc {

std::string cappedForLog(std::string_view value, std::size_t maxBytes, char quote) {
  std::string_view head = value.substr(0, maxBytes);
  if (head.size() < value.size()) {
    // Never end inside a UTF-8 sequence: drop continuation bytes and the lead byte they follow.
    std::size_t end = head.size();
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    // The loop looks at the first byte left out: "aé" cut at 2 would split the é, so end steps
    // back to 1 and "a" remains.
    head = value.substr(0, end);
  }
  std::string out;
  if (quote) out += quote;
  out.reserve(head.size() + 40);
  for (const char c : head) {
    // Without the cast, UTF-8 bytes would be negative where char is signed and be escaped too.
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  if (quote) out += quote;
  if (head.size() < value.size()) out += "... (" + std::to_string(value.size()) + " bytes in all)";
  return out;
}

}  // namespace bc
