// UTF-8 decoding for text that comes from files, the network or the user: never trusted.
//
// nextCodepoint() reads one codepoint at `pos` and moves `pos` past it. Anything that is not
// well-formed UTF-8 (stray continuation bytes, truncated or overlong sequences, surrogates, values
// above U+10FFFF) yields U+FFFD, consuming the maximal ill-formed prefix (at least one byte), so a
// loop over a string always terminates and never reads past its end. Depends on nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace bc {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Requires pos < text.size().
char32_t nextCodepoint(std::string_view text, std::size_t& pos);

}  // namespace bc
