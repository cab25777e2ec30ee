/*
 * Splits separated texts and parses the integers in them strictly, so callers can tell a damaged
 * field from a zero.
 */
#include "core/TextFields.h"

#include <charconv>

std::vector<std::string> splitText(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    // The last part has no separator after it. For "a#", start equals the text's length here, and
    // substr yields the empty last part.
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::optional<int> parseDecimal(std::string_view text) {
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars refuses a leading '+', blanks and anything past the int range, as wanted.
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
  return value;
}
