/*
 * Classifies the lead byte into a sequence length and payload bits, then folds in six bits from
 * each continuation byte; the caller's position is the only state carried between calls.
 */
#include "platform/text/utf8.h"

#include <cstdint>

namespace bc {

char32_t nextCodepoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }

  int length = 0;
  char32_t cp = 0;
  // The allowed range of the second byte rules out overlong forms, surrogates and > U+10FFFF.
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // Bytes 80..C1 and F5..FF cannot start a sequence, so one byte is consumed and the next read
    // starts right after it.
    ++pos;
    return kReplacementChar;
  }

  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      return kReplacementChar;
    }
    const std::uint8_t b = byte(i);
    const std::uint8_t min = k == 1 ? lo : 0x80;
    const std::uint8_t max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      pos = i;  // the offending byte starts the next read
      return kReplacementChar;
    }
    // The bytes E4 B8 AD build 0x4, then 0x138, then 0x4E2D.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

}  // namespace bc
