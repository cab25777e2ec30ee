/*
 * Parses JSON text and reads typed values out of the result, reporting each failure as text.
 * parseJson may try the parallel parser on large input; otherwise it checks the limits and then
 * runs the library's parser. The readValue and readMember overloads forward to two templates,
 * which choose a convert overload by the type of the output, so the rules for a type sit in one
 * place. When a read fails, the output keeps its earlier value, which lets callers fill in
 * defaults first.
 */
#include "platform/json/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "platform/json/json_parts.h"
#include "platform/log/log_value.h"

namespace bc {

namespace {

using nlohmann::json;

// A sentence fragment that the callers complete, as in "value is not a bool (it is string)".
std::string notA(std::string_view kind, const json& value) {
  return "is not " + std::string(kind) + " (it is " + value.type_name() + ")";
}

// Each converter leaves `out` alone and returns the reason on failure, empty on success.
std::string convert(const json& value, std::string& out) {
  if (!value.is_string()) return notA("a text", value);
  out = value.get_ref<const std::string&>();
  return {};
}

std::string convert(const json& value, int& out) {
  constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Must come before the signed case, because is_number_integer is true for unsigned values too.
  // Read as signed, 18446744073709551615 would turn into -1 and pass the range check.
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(hi)) return "is out of the range of an integer";
    out = static_cast<int>(v);
    return {};
  }
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    if (v < lo || v > hi) return "is out of the range of an integer";
    out = static_cast<int>(v);
    return {};
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // Whole numbers written as floats are accepted: 3.0 gives 3 and 1e3 gives 1000, while 2.5 is
    // refused.
    if (std::trunc(v) != v) return "is not an integer (it has a fraction)";
    // Has to precede the cast, since converting a double outside int's range is undefined
    // behaviour. Both limits are exact as doubles, so the comparison is too.
    if (v < lo || v > hi) return "is out of the range of an integer";
    out = static_cast<int>(v);
    return {};
  }
  return notA("an integer", value);
}

std::string convert(const json& value, float& out) {
  if (!value.is_number()) return notA("a number", value);
  const double v = value.get<double>();
  // 1e39 is refused here. Values within range are rounded to a nearby float, so 16777217 becomes
  // 16777216.
  if (std::abs(v) > std::numeric_limits<float>::max()) return "is out of the range of a float";
  out = static_cast<float>(v);
  return {};
}

// Numbers do not count: 0 and 1 are refused.
std::string convert(const json& value, bool& out) {
  if (!value.is_boolean()) return notA("a bool", value);
  out = value.get<bool>();
  return {};
}

// `error` is written only on failure, so callers should go by the return value and not by whether
// the text is empty.
template <class T>
bool readValueImpl(const json& value, T& out, std::string& error) {
  std::string why = convert(value, out);
  if (why.empty()) return true;
  error = "value " + why;
  return false;
}

template <class T>
bool readMemberImpl(const json& obj, std::string_view name, T& out, std::string& error, Need need) {
  std::string why;
  const json* member = detail::findMember(obj, name, need, why);
  if (!member) {
    // No member and no reason means an optional one is absent: the read succeeds and `out` keeps
    // what the caller put there.
    if (why.empty()) return true;
    error = std::move(why);
    return false;
  }
  why = convert(*member, out);
  if (why.empty()) return true;
  error = detail::memberError(name, why);
  return false;
}

}  // namespace

// Checks nesting and number range in one pass, returning an empty string when both are fine.
// Brackets are counted but not matched; in parseJson the library's parse that follows refuses
// mismatched ones.
std::string jsonLimitError(std::string_view text, int maxDepth) {
  int depth = 0;
  std::size_t line = 1, lineStart = 0;
  bool inString = false;
  // Columns start at 1 and count bytes, so a two-byte UTF-8 character moves the column by two.
  auto at = [&](std::size_t i, const std::string& why) {
    return "at line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) +
           ": " + why;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
      continue;
    }
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the string and brackets after
        // it are not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        // With maxDepth 2, the text "[[[" fails at column 3.
        if (++depth > maxDepth)
          return at(i, "nested deeper than " + std::to_string(maxDepth) + " levels");
        break;
      case '}':
      case ']':
        --depth;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          bool outOfRange = false;
          const std::size_t end = detail::jsonNumberEnd(text, i, outOfRange);
          if (outOfRange) return at(i, "number out of range");
          // The loop's own ++i moves past the token. In "[1]" the number at index 1 ends at 2, so
          // i stays 1 and the closing bracket is seen next; setting i to end would skip it.
          i = end - 1;
        }
        break;
    }
  }
  return {};
}

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error,
                                        JsonThreads threads) {
#ifndef __EMSCRIPTEN__  // no threads there
  // Malformed text goes on from the parts to the whole parse below, which says why.
  if (threads == JsonThreads::Several && text.size() >= kJsonPartsFrom)
    if (auto doc = parseJsonInParts(text, kMaxJsonDepth)) return doc;
#endif
  // Runs before the library so that text nested too deeply never reaches its parser.
  if (std::string why = jsonLimitError(text); !why.empty()) {
    error = "malformed JSON: " + why;
    return std::nullopt;
  }
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest says where and why.
    std::string_view what = e.what();
    if (const auto end = what.find("] "); what.starts_with('[') && end != what.npos)
      what.remove_prefix(end + 2);
    // "last read" quotes the offending token, which may be megabytes long.
    error = "malformed JSON: " + cappedForLog(what, 2 * kLoggedValueBytes, '\0');
  } catch (const std::exception& e) {
    error = std::string("cannot read JSON: ") + e.what();
  }
  return std::nullopt;
}

// These overloads are all that use the template, one for each supported type. Supporting another
// type takes a convert overload plus one function in this group and one in the readMember group.
bool readValue(const json& value, std::string& out, std::string& error) {
  return readValueImpl(value, out, error);
}
bool readValue(const json& value, int& out, std::string& error) {
  return readValueImpl(value, out, error);
}
bool readValue(const json& value, float& out, std::string& error) {
  return readValueImpl(value, out, error);
}
bool readValue(const json& value, bool& out, std::string& error) {
  return readValueImpl(value, out, error);
}

bool readMember(const json& obj, std::string_view name, std::string& out, std::string& error,
                Need need) {
  return readMemberImpl(obj, name, out, error, need);
}
bool readMember(const json& obj, std::string_view name, int& out, std::string& error, Need need) {
  return readMemberImpl(obj, name, out, error, need);
}
bool readMember(const json& obj, std::string_view name, float& out, std::string& error, Need need) {
  return readMemberImpl(obj, name, out, error, need);
}
bool readMember(const json& obj, std::string_view name, bool& out, std::string& error, Need need) {
  return readMemberImpl(obj, name, out, error, need);
}

namespace detail {

// There are three outcomes: a member, null with a reason, or null with `error` empty for an absent
// optional member. readMemberImpl tells the last two apart by the text, which is why it is cleared
// first. A value that is not an object is an error even when the member is optional.
const json* findMember(const json& obj, std::string_view name, Need need, std::string& error) {
  error.clear();
  if (!obj.is_object()) {
    error = "cannot read member '" + std::string(name) + "': " + notA("an object", obj);
    return nullptr;
  }
  const auto it = obj.find(name);
  // An optional null counts as absent. A required null is returned as found, and the converter
  // then refuses it with "(it is null)".
  if (it == obj.end() || (need == Need::Optional && it->is_null())) {
    if (need == Need::Required) error = memberError(name, "missing");
    return nullptr;
  }
  // Points into `obj`, so it must not be used after `obj` is changed or destroyed.
  return &*it;
}

// For example, "member 'speed' missing", or with a converter's reason "member 'speed' is not a
// number (it is string)".
std::string memberError(std::string_view name, std::string_view what) {
  return "member '" + std::string(name) + "' " + std::string(what);
}

}  // namespace detail

}  // namespace bc
