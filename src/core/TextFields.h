// Texts that hold several values separated by "#", and the decimal integers inside them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "a#b#c" -> {"a", "b", "c"}; "" -> {""}; empty parts are kept.
std::vector<std::string> splitText(std::string_view text, char separator = '#');
// A whole decimal integer that fits 32 bits ("-12", "7"); nullopt for anything else.
std::optional<int> parseDecimal(std::string_view text);
