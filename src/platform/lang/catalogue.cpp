/*
 * Parses msgid / msgstr text into a table of exact texts and a list of placeholder patterns, then
 * answers lookups from them. translate() tries the exact table, then the memo, then compose(),
 * which tries the patterns and after them the single lines; both routes call translate() again for
 * the pieces. A miss is signalled by returning the argument itself, so the code compares
 * addresses, not text. Languages forwards to the chosen catalogue through a pointer that is looked
 * up again when the list or the choice changes.
 */
#include "platform/lang/catalogue.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace bc {

namespace {

constexpr size_t kMemoLimit = 4096;

// The quoted string starting at s[i] == '"'; i ends after the closing quote.
bool readQuoted(std::string_view s, size_t& i, std::string& out, std::string& error) {
  ++i;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c == '\\') {
      // A backslash as the last character leaves i at the end, so the check after the loop reports
      // an unterminated string.
      if (i >= s.size()) break;
      const char e = s[i++];
      c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
      if (e != 'n' && e != 't' && e != '"' && e != '\\') {
        error = std::string("unknown escape \\") + e;
        return false;
      }
    } else if (c == '\n') {
      error = "a line break inside a quoted string";
      return false;
    }
    out += c;
  }
  if (i >= s.size()) {
    error = "an unterminated string";
    return false;
  }
  ++i;
  return true;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Catalogue> Catalogue::loadPo(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto c = parsePo(text.str(), error);
  // Errors from parsePo() begin with the line number, so the result reads "file:12: why".
  if (!c) error = file.string() + ":" + error;
  return c;
}

std::optional<Catalogue> Catalogue::parsePo(std::string_view text, std::string& error) {
  Catalogue cat;
  enum class Field { None, Id, Str } field = Field::None;
  std::string id, str;
  bool haveId = false;
  int line = 1, entryLine = 1;
  // Stores the entry collected so far and resets for the next. It runs at each msgid and once
  // after the last line, because continuation lines may extend an entry until then. An id whose
  // msgstr is empty or absent is dropped without an error.
  auto finish = [&]() -> bool {
    if (!haveId) return true;
    if (id.empty() || str.empty()) {  // the header entry, or not translated yet
    } else if (id.find('%') != std::string::npos) {
      Pattern p;
      // Starting with one literal keeps literals one longer than placeholders, which
      // matchPattern() relies on when it indexes them. "Day %d of %s" gives "Day ", " of ", "" and
      // "ds"; "100%" gives one literal and no placeholders, so it matches only itself.
      p.literals.emplace_back();
      for (size_t i = 0; i < id.size(); ++i) {
        if (id[i] == '%' && i + 1 < id.size() && (id[i + 1] == 'd' || id[i + 1] == 's')) {
          p.placeholders += id[++i];
          p.literals.emplace_back();
        } else {
          p.literals.back() += id[i];
        }
      }
      size_t targetSlots = 0;
      for (size_t i = 0; i + 1 < str.size(); ++i)
        if (str[i] == '%' && (str[i + 1] == 'd' || str[i + 1] == 's')) ++targetSlots;
      // Only the number of placeholders is compared. Captured texts fill the target in order,
      // whatever letter stands there.
      if (targetSlots != p.placeholders.size()) {
        error = std::to_string(entryLine) + ": the translation of '" + id +
                "' does not have the same placeholders";
        return false;
      }
      p.target = str;
      cat.patterns_.push_back(std::move(p));
    } else if (!cat.exact_.emplace(id, str).second) {
      error = std::to_string(entryLine) + ": '" + id + "' is listed twice";
      return false;
    }
    id.clear();
    str.clear();
    haveId = false;
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find('\n', i), text.size());
    std::string_view l = text.substr(i, end - i);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.remove_suffix(1);
    size_t k = 0;
    while (k < l.size() && (l[k] == ' ' || l[k] == '\t')) ++k;
    l.remove_prefix(k);
    std::string part;
    size_t q = 0;
    std::string why;
    auto quotedRest = [&](size_t from) {
      q = from;
      while (q < l.size() && l[q] == ' ') ++q;
      if (q >= l.size() || l[q] != '"') {
        why = "expected a quoted string";
        return false;
      }
      if (!readQuoted(l, q, part, why)) return false;
      if (q != l.size()) why = "text after the closing quote";
      return q == l.size();
    };
    bool ok = true;
    if (l.empty() || l[0] == '#') {
    } else if (l.rfind("msgid ", 0) == 0) {
      if (!finish()) return std::nullopt;
      entryLine = line;
      ok = quotedRest(5);
      id = part;
      haveId = true;
      field = Field::Id;
    } else if (l.rfind("msgstr ", 0) == 0) {
      // After a msgstr the field is Str, so a second msgstr for the same msgid is refused too.
      if (!haveId || field != Field::Id) {
        why = "msgstr without its msgid";
        ok = false;
      } else {
        ok = quotedRest(6);
        str = part;
        field = Field::Str;
      }
    } else if (l[0] == '"') {
      // Outside an entry quotedRest() does not run, so part stays empty and the append below adds
      // nothing before the error is returned.
      ok = field != Field::None && quotedRest(0);
      if (field == Field::None) why = "a string outside an entry";
      (field == Field::Id ? id : str) += part;
    } else {
      why = "unknown line";
      ok = false;
    }
    if (!ok) {
      error = std::to_string(line) + ": " + why;
      return std::nullopt;
    }
    i = end + 1;
    ++line;
  }
  if (!finish()) return std::nullopt;
  return cat;
}

std::optional<std::string> Catalogue::matchPattern(const Pattern& p, std::string_view s) const {
  // Literal 0, then each placeholder followed by its literal; %s takes as little as it can.
  std::vector<std::string_view> captured;
  std::string_view rest = s;
  if (rest.substr(0, p.literals[0].size()) != p.literals[0]) return std::nullopt;
  rest.remove_prefix(p.literals[0].size());
  for (size_t k = 0; k < p.placeholders.size(); ++k) {
    const std::string& next = p.literals[k + 1];
    const bool last = k + 1 == p.placeholders.size();
    size_t len = 0;
    // Digits are taken greedily and no choice is revisited: "%d0" does not match "10", because
    // both digits are captured and no "0" is left.
    if (p.placeholders[k] == 'd') {
      while (len < rest.size() && isDigit(rest[len])) ++len;
      if (len == 0) return std::nullopt;
    } else {
      if (last) {
        // A closing %s runs up to the literal at the very end, not to its first occurrence: "%s!"
        // on "Hi!!" captures "Hi!".
        if (rest.size() < next.size() || rest.substr(rest.size() - next.size()) != next)
          return std::nullopt;
        len = rest.size() - next.size();
      } else {
        // Searching from 1 makes %s take at least one character. Without a literal after it there
        // is nothing to stop at, so "%s%d" matches no text.
        const size_t at = next.empty() ? std::string_view::npos : rest.find(next, 1);
        if (at == std::string_view::npos) return std::nullopt;
        len = at;
      }
      if (len == 0) return std::nullopt;
    }
    captured.push_back(rest.substr(0, len));
    rest.remove_prefix(len);
    if (rest.substr(0, next.size()) != next) return std::nullopt;
    rest.remove_prefix(next.size());
  }
  if (!rest.empty()) return std::nullopt;
  std::string out;
  size_t slot = 0;
  for (size_t i = 0; i < p.target.size(); ++i) {
    if (p.target[i] == '%' && i + 1 < p.target.size() &&
        (p.target[i + 1] == 'd' || p.target[i + 1] == 's') && slot < captured.size()) {
      const std::string piece(captured[slot]);
      // The letter in the source decides: a %s piece goes through translate() again, which may
      // change the memo, while digits are copied as they are.
      out += p.placeholders[slot] == 's' ? translate(piece) : piece;
      ++slot;
      ++i;
    } else {
      out += p.target[i];
    }
  }
  return out;
}

// Patterns are tried in file order and the first match wins, also for text with line breaks;
// splitting into lines comes after them.
std::optional<std::string> Catalogue::compose(const std::string& source) const {
  for (const Pattern& p : patterns_)
    if (auto m = matchPattern(p, source)) return m;
  if (source.find('\n') == std::string::npos) return std::nullopt;
  std::string out;
  bool any = false;
  size_t from = 0;
  while (from <= source.size()) {
    const size_t end = std::min(source.find('\n', from), source.size());
    const std::string line = source.substr(from, end - from);
    const std::string& shown = translate(line);
    // On a miss translate() hands back line itself, so another address means a translation was
    // found, even one with equal text.
    any = any || &shown != &line;
    out += shown;
    if (end < source.size()) out += '\n';
    from = end + 1;
  }
  return any ? std::optional<std::string>(out) : std::nullopt;
}

// The result refers to source, to the exact table or to the memo. In the last case it lives only
// until a later call empties the memo, so a caller that keeps the text must copy it.
const std::string& Catalogue::translate(const std::string& source) const {
  if (auto it = exact_.find(source); it != exact_.end()) return it->second;
  if (exact_.empty() && patterns_.empty()) return source;
  if (auto it = memo_.find(source); it != memo_.end())
    return it->second.empty() ? source : it->second;
  if (memo_.size() >= kMemoLimit) memo_.clear();
  // This runs before the memo slot is taken: nested translate() calls can clear the memo, which
  // would destroy a slot held across them.
  auto composed = compose(source);
  // An empty memo value stands for "no translation".
  auto& slot = memo_[source];
  slot = composed ? *composed : std::string();
  return slot.empty() ? source : slot;
}

bool Catalogue::covers(const std::string& source) const {
  return &translate(source) != &source || source.empty();
}

// With two catalogues under one code the first added stays in use, because catalogue() returns the
// first match.
void Languages::add(std::string code, Catalogue added) {
  catalogues_.emplace_back(std::move(code), std::move(added));
  current_ = chosen_ == kSource ? nullptr : catalogue(chosen_);  // the list may have moved
}

bool Languages::has(std::string_view code) const {
  return code == kSource || catalogue(code) != nullptr;
}

// The pointer is good only until the next add(), which may move the catalogues.
const Catalogue* Languages::catalogue(std::string_view code) const {
  for (const auto& [c, cat] : catalogues_)
    if (c == code) return &cat;
  return nullptr;
}

bool Languages::choose(std::string_view code) {
  if (!has(code)) return false;
  chosen_ = std::string(code);
  current_ = code == kSource ? nullptr : catalogue(code);
  return true;
}

const std::string& Languages::translate(const std::string& source) const {
  return current_ ? current_->translate(source) : source;
}

}  // namespace bc
