// Reading JSON replies into plain records, member by member, without exceptions.
//
//   struct Notice { std::string title, content, time; };
//   std::string error;
//   auto doc = parseJson(body, error);
//   std::vector<Notice> notices;
//   bool ok = doc && readArray(*doc, "datas", notices,
//       [](const nlohmann::json& item, Notice& n, std::string& e) {
//         return readMember(item, "title", n.title, e) && readMember(item, "content", n.content, e)
//             && readMember(item, "time", n.time, e);
//       }, error);
//
// Every reader returns true on success. On failure it returns false, leaves `out` as it was and
// puts a one-line reason into `error`: "member 'title' missing", "member 'title' is not a text
// (it is number)", "member 'datas' item 2: member 'time' missing". Members the reader does not
// ask for are ignored. With Need::Optional a missing or null member is not an error and leaves
// `out` untouched; a present member of the wrong type still is.
//
// Integers accept JSON integers and numbers with no fraction, within the range of int; floats
// accept any number. Text must be a JSON string; no conversion from numbers or booleans.
// Depends on: nlohmann-json.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace bc {

enum class Need { Required, Optional };

// Deeper nesting than this is refused: readers of the documents recurse.
inline constexpr int kMaxJsonDepth = 256;

// Whether a document may be parsed in parts on several threads (json_parts.h), which it is when it
// is at least kJsonPartsFrom long. Each thread's allocator keeps some of what it held, so only the
// documents on the way to the first frame take it.
enum class JsonThreads { One, Several };
inline constexpr std::size_t kJsonPartsFrom = 64 * 1024;

// Parses a whole document; trailing content other than white space is an error. Every error,
// nesting deeper than kMaxJsonDepth and a number no double holds included, says where
// ("... at line 3, column 14"); nothing throws.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error,
                                        JsonThreads threads = JsonThreads::One);

// The first place where `text` goes beyond those limits, as "at line L, column C: why"; empty
// when it stays within them. Syntax is not checked here.
std::string jsonLimitError(std::string_view text, int maxDepth = kMaxJsonDepth);

// A single value, for the elements of arrays of plain values.
bool readValue(const nlohmann::json& value, std::string& out, std::string& error);
bool readValue(const nlohmann::json& value, int& out, std::string& error);
bool readValue(const nlohmann::json& value, float& out, std::string& error);
bool readValue(const nlohmann::json& value, bool& out, std::string& error);

bool readMember(const nlohmann::json& obj, std::string_view name, std::string& out,
                std::string& error, Need need = Need::Required);
bool readMember(const nlohmann::json& obj, std::string_view name, int& out, std::string& error,
                Need need = Need::Required);
bool readMember(const nlohmann::json& obj, std::string_view name, float& out, std::string& error,
                Need need = Need::Required);
bool readMember(const nlohmann::json& obj, std::string_view name, bool& out, std::string& error,
                Need need = Need::Required);

namespace detail {
// The member itself, or nullptr with `error` set (or, for Optional, with `error` empty).
const nlohmann::json* findMember(const nlohmann::json& obj, std::string_view name, Need need,
                                 std::string& error);
std::string memberError(std::string_view name, std::string_view what);
}  // namespace detail

// readOne: bool(const nlohmann::json& element, T& out, std::string& error). The elements are read
// into a fresh vector that replaces `out` only when every element was read.
template <class T, class F>
bool readArray(const nlohmann::json& obj, std::string_view name, std::vector<T>& out, F readOne,
               std::string& error, Need need = Need::Required) {
  std::string why;
  const nlohmann::json* member = detail::findMember(obj, name, need, why);
  if (!member) {
    if (why.empty()) return true;
    error = std::move(why);
    return false;
  }
  if (!member->is_array()) {
    error = detail::memberError(name, "is not an array");
    return false;
  }
  std::vector<T> items;
  items.reserve(member->size());
  for (const nlohmann::json& element : *member) {
    T item{};
    if (!readOne(element, item, why)) {
      error =
          "member '" + std::string(name) + "' item " + std::to_string(items.size()) + ": " + why;
      return false;
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

}  // namespace bc
