// A large JSON document parsed in parts on several threads, to the very value a whole parse gives.
//
// One serial pass over the text finds every container's closing bracket (honouring strings and
// their escapes) and checks the readers' limits (nesting, numbers no double holds). Containers
// larger than a part are then walked for their keys and separators only; every value they hold
// that is small enough (a whole smaller container, or a plain value) is one part, and runs of
// parts are parsed by the JSON library side by side, then moved into place. Whatever the pass or
// the walk does not like, and any part the library refuses, sends the text to the whole parse,
// so a malformed document gets exactly the message (and position) it always got.
// Depends on: nlohmann-json.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bc {

struct JsonPartsPlan {
  std::size_t partBytes = 0;  // 0: from the size of the text and the threads
  int threads = 0;            // 0: the processor's, up to a handful
};

// The document, or nullopt when the parts cannot give it (the caller parses it whole then, which
// also says why). Never throws on malformed input.
std::optional<nlohmann::json> parseJsonInParts(std::string_view text, int maxDepth,
                                               const JsonPartsPlan& plan = {});

namespace detail {
// The end of the number token at i, and whether its value is beyond a double's range.
std::size_t jsonNumberEnd(std::string_view text, std::size_t i, bool& outOfRange);
}  // namespace detail

}  // namespace bc
