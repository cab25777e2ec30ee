// Translations of the game's texts, keyed by their Chinese source text (gettext's .po format), so
// scene files and code keep writing Chinese and only what is drawn changes language.
//
// loadPo() reads msgid / msgstr pairs (quoted strings with \n \t \" \\ escapes, continued over
// several quoted lines; comments, msgctxt-free). An empty msgstr means "not translated". A msgid
// may hold placeholders for texts the game composes: %d matches a run of digits and %s any text
// (as short as possible); they are carried into the msgstr in order, a %s translated on its own.
// Text with line breaks is translated line by line when the whole has no entry.
//
// Languages holds the catalogues and the player's choice: "zh" (the source, no catalogue) or a
// loaded one. It is chosen from the settings or the command line, never from the environment.
//
// translate() returns the source itself when nothing matches. Composed results are remembered
// (a bounded memo), so a label drawn every frame costs a lookup, not an allocation. Main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bc {

class Catalogue {
 public:
  static std::optional<Catalogue> loadPo(const std::filesystem::path& file, std::string& error);
  static std::optional<Catalogue> parsePo(std::string_view text, std::string& error);

  const std::string& translate(const std::string& source) const;
  // Whether `source` has a translation, exactly or through a pattern.
  bool covers(const std::string& source) const;
  size_t size() const { return exact_.size() + patterns_.size(); }

 private:
  struct Pattern {
    std::vector<std::string> literals;  // n + 1 literal parts around n placeholders
    std::string placeholders;           // 'd' or 's', one per placeholder
    std::string target;
  };
  std::optional<std::string> compose(const std::string& source) const;
  std::optional<std::string> matchPattern(const Pattern& p, std::string_view source) const;

  std::unordered_map<std::string, std::string> exact_;
  std::vector<Pattern> patterns_;
  mutable std::unordered_map<std::string, std::string> memo_;
};

class Languages {
 public:
  static constexpr std::string_view kSource = "zh";

  void add(std::string code, Catalogue catalogue);
  // False (and the choice kept) for a language that is neither the source nor loaded.
  bool choose(std::string_view code);
  const std::string& chosen() const { return chosen_; }
  bool has(std::string_view code) const;
  const std::string& translate(const std::string& source) const;
  const Catalogue* catalogue(std::string_view code) const;

 private:
  std::vector<std::pair<std::string, Catalogue>> catalogues_;
  std::string chosen_{kSource};
  const Catalogue* current_ = nullptr;
};

}  // namespace bc
