// Outside values inside log lines: quoted, on one line, and bounded, so a 10 MB token or stored
// text costs the log a few hundred bytes and still says how long it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bc {

inline constexpr std::size_t kLoggedValueBytes = 200;

// 'value' with bytes below 0x20 escaped; longer than `maxBytes`, the head (cut at a character
// boundary) then "... (N bytes in all)". `quote` '\0' leaves the quotes out.
std::string cappedForLog(std::string_view value, std::size_t maxBytes = kLoggedValueBytes,
                         char quote = '\'');

}  // namespace bc
