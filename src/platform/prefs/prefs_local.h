// Shared by the preference stores: the wording of their log lines.
#pragma once

#include <string>
#include <string_view>

namespace bc::prefs_detail {

// The key in quotes, bytes below 0x20 escaped, so a log line stays one line.
std::string quotedKey(std::string_view key);

std::string typeMismatch(std::string_view key, bool storedIsInt);

}  // namespace bc::prefs_detail
