/*
 * Finds components in a scene's JSON by walking character positions instead of building a
 * document. Walker descends from the top-level object through objects, children and components;
 * its readers hand on the position just past what they read, and kFault travels up the same way
 * and ends the walk. Matches are spans of the input, merged from the inside out, and
 * skimSceneComponents() copies them out once the whole walk has succeeded. On a fault it turns the
 * recorded position into a line and column.
 */
#include "platform/scene/scene_skim.h"

#include <nlohmann/json.hpp>

#include "platform/json/json_reader.h"

namespace bc {

namespace {

constexpr size_t kFault = std::string_view::npos;

// Half-open byte range of the input, braces included. In a Found list, slot k belongs to
// classes[k] and stays empty until a match turns up.
struct Span {
  size_t begin = 0, end = 0;
};
using Found = std::vector<std::optional<Span>>;

// Each reader takes the position of a value and returns the position just past it, or kFault.
class Walker {
 public:
  Walker(std::string_view text, const std::vector<std::string>& classes)
      : t_(text), classes_(classes) {}

  size_t document(Found& found) {
    const size_t end = members(ws(0), [&](const std::string& key, size_t v) {
      if (key != "objects") return skip(v);
      // A repeated "objects" key starts over: matches from the earlier list are dropped, even when
      // the later value is no list.
      found.assign(classes_.size(), std::nullopt);
      return objectList(v, 1, found);
    });
    if (end == kFault || ws(end) != t_.size()) return fail(end == kFault ? faultAt_ : ws(end));
    return end;
  }
  size_t faultAt() const { return faultAt_; }

 private:
  // Keeps the first fault, so document() can call it again on the way out without moving the
  // reported place.
  size_t fail(size_t at) {
    if (faultAt_ == kFault) faultAt_ = at;
    return kFault;
  }
  // Gives '\0' past the end, which matches no character a reader expects, so truncated text faults
  // without a bounds check in each caller.
  char at(size_t i) const { return i < t_.size() ? t_[i] : '\0'; }
  size_t ws(size_t i) const {
    while (i < t_.size() && (t_[i] == ' ' || t_[i] == '\n' || t_[i] == '\r' || t_[i] == '\t')) ++i;
    return i;
  }

  size_t stringEnd(size_t i) {
    if (at(i) != '"') return fail(i);
    for (size_t j = i + 1; j < t_.size(); ++j) {
      if (t_[j] == '"') return j + 1;
      // Steps over the escaped character, so the inner quote of "a\"b" does not end the string.
      if (t_[j] == '\\') ++j;
    }
    return fail(i);
  }
  // The text of a string value: as it stands, or through the JSON parser when it has escapes.
  std::optional<std::string> stringAt(size_t i, size_t end) {
    const std::string_view quoted = t_.substr(i, end - i);
    if (quoted.find('\\') == std::string_view::npos)
      return std::string(quoted.substr(1, quoted.size() - 2));
    const auto parsed = nlohmann::json::parse(quoted, nullptr, false);
    if (!parsed.is_string()) return std::nullopt;
    return parsed.get<std::string>();
  }

  // Any value, passed over: strings to their closing quote, lists and objects to their matching
  // bracket, anything else to the next delimiter.
  size_t skip(size_t i) {
    const char c = at(i);
    if (c == '"') return stringEnd(i);
    if (c == '{' || c == '[') {
      int depth = 0;
      for (size_t j = i; j < t_.size(); ++j) {
        switch (t_[j]) {
          case '"':
            // stringEnd() returns the position past the quote; the step back lets the loop's ++j
            // land there. Brackets inside strings are thus not counted.
            j = stringEnd(j);
            if (j == kFault) return kFault;
            --j;
            break;
          case '{':
          case '[':
            ++depth;
            break;
          case '}':
          case ']':
            if (--depth == 0) return j + 1;
            break;
          default:
            break;
        }
      }
      return fail(i);
    }
    size_t j = i;
    while (j < t_.size() && std::string_view(",}] \n\r\t:").find(t_[j]) == std::string_view::npos)
      ++j;
    // An empty run means the value is missing: in {"a":,} the reader stands on the comma and
    // faults there.
    return j == i ? fail(i) : j;
  }

  // An object's members: value(key, position) reads each value and returns its end.
  template <class F>
  size_t members(size_t i, F value) {
    if (at(i) != '{') return fail(i);
    i = ws(i + 1);
    if (at(i) == '}') return i + 1;
    for (;;) {
      const size_t keyEnd = stringEnd(i);
      if (keyEnd == kFault) return kFault;
      const auto key = stringAt(i, keyEnd);
      if (!key) return fail(i);
      i = ws(keyEnd);
      if (at(i) != ':') return fail(i);
      i = value(*key, ws(i + 1));
      if (i == kFault) return kFault;
      i = ws(i);
      if (at(i) == '}') return i + 1;
      if (at(i) != ',') return fail(i);
      i = ws(i + 1);
    }
  }

  template <class F>
  size_t elements(size_t i, F element) {
    if (at(i) != '[') return fail(i);
    i = ws(i + 1);
    if (at(i) == ']') return i + 1;
    for (;;) {
      i = element(i);
      if (i == kFault) return kFault;
      i = ws(i);
      if (at(i) == ']') return i + 1;
      if (at(i) != ',') return fail(i);
      i = ws(i + 1);
    }
  }

  // A list of objects of the tree; found[k] is the first match among them, in order.
  size_t objectList(size_t i, int depth, Found& found) {
    if (at(i) != '[') return skip(i);  // not a list: the tree walk has nothing there
    return elements(i, [&](size_t e) {
      Found inObject(classes_.size());
      const size_t end = object(e, depth + 1, inObject);
      // Earlier elements win: a slot filled by one object is not replaced by a later sibling's
      // match.
      for (size_t k = 0; k < found.size(); ++k)
        if (!found[k]) found[k] = inObject[k];
      return end;
    });
  }

  // Depth counts lists and objects alike: objects of the top list are at 2, their children at 4.
  size_t object(size_t i, int depth, Found& found) {
    if (depth > kMaxJsonDepth) return fail(i);
    if (at(i) != '{') return skip(i);
    // Kept apart because the two keys may come in either order; a match in the components wins
    // even when the children were read first.
    Found components(classes_.size()), children(classes_.size());
    const size_t end = members(i, [&](const std::string& key, size_t v) {
      if (key == "components") {
        components.assign(classes_.size(), std::nullopt);
        return componentList(v, components);
      }
      if (key == "children") {
        children.assign(classes_.size(), std::nullopt);
        return objectList(v, depth + 1, children);
      }
      return skip(v);
    });
    for (size_t k = 0; k < found.size(); ++k)
      found[k] = components[k] ? components[k] : children[k];
    return end;
  }

  size_t componentList(size_t i, Found& found) {
    if (at(i) != '[') return skip(i);
    return elements(i, [&](size_t e) {
      if (at(e) != '{') return skip(e);
      std::optional<std::string> cls;
      const size_t end = members(e, [&](const std::string& key, size_t v) {
        const size_t valueEnd = skip(v);
        // Follows the last class key: a later value that is no string clears the name, and the
        // component then matches nothing.
        if (key == "class" && valueEnd != kFault)
          cls = at(v) == '"' ? stringAt(v, valueEnd) : std::nullopt;
        return valueEnd;
      });
      // Decided after the whole object is read, since the class key may stand anywhere in it. A
      // class asked for twice gets the same span in both slots.
      if (end != kFault && cls)
        for (size_t k = 0; k < found.size(); ++k)
          if (!found[k] && *cls == classes_[k]) found[k] = Span{e, end};
      return end;
    });
  }

  std::string_view t_;
  const std::vector<std::string>& classes_;
  size_t faultAt_ = kFault;
};

}  // namespace

std::optional<std::vector<std::string>> skimSceneComponents(std::string_view text,
                                                            const std::vector<std::string>& classes,
                                                            std::string& error) {
  Walker walker(text, classes);
  Found found(classes.size());
  if (walker.document(found) == kFault) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < walker.faultAt() && i < text.size(); ++i, ++column)
      if (text[i] == '\n') {
        ++line;
        column = 0;
      }
    error = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
    return std::nullopt;
  }
  std::vector<std::string> out(classes.size());
  for (size_t k = 0; k < classes.size(); ++k)
    if (found[k])
      out[k] = std::string(text.substr(found[k]->begin, found[k]->end - found[k]->begin));
  return out;
}

}  // namespace bc
