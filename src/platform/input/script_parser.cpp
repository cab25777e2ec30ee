#include "platform/input/script_parser.h"

#include <algorithm>
#include <cerrno>
#include <charconv>  // Required for: from_chars()
#include <cmath>
#include <cstdio>
#include <cstring>  // Required for: strerror()
#include <memory>
#include <optional>

#include "platform/log/log_value.h"

namespace bc {

namespace {

struct EventName {
  std::string_view name;
  ScriptEventKind kind;
  bool takesArg;
};

constexpr EventName kEvents[] = {
    {"down", ScriptEventKind::Down, false},     {"up", ScriptEventKind::Up, false},
    {"tap", ScriptEventKind::Tap, false},       {"space", ScriptEventKind::Space, false},
    {"escape", ScriptEventKind::Escape, false}, {"click", ScriptEventKind::Click, true},
    {"enter", ScriptEventKind::Enter, false},
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Plain decimals only: from_chars alone would also take "inf", "nan" and exponents.
std::optional<double> decimal(std::string_view s) {
  std::size_t digits = 0, dots = 0;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++dots;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || dots > 1) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A token of the script in an error: in quotes and bounded, however long the line.
std::string quoted(std::string_view token) {
  return cappedForLog(token, kLoggedValueBytes, '"');
}

std::string lineError(std::string_view file, int line, std::string_view reason) {
  return std::string(file) + ":" + std::to_string(line) + ": " + std::string(reason);
}

}  // namespace

const char* scriptEventName(ScriptEventKind kind) {
  for (const auto& e : kEvents) {
    if (e.kind == kind) return e.name.data();
  }
  return "?";
}

ScriptParseResult parseInputScript(std::string_view text, std::string_view fileName) {
  ScriptParseResult result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto fields = tokens(line);
    if (fields.empty() || fields[0].front() == '#') continue;

    auto fail = [&](std::string_view reason) {
      result.events.clear();
      result.error = lineError(fileName, lineNo, reason);
      return result;
    };

    const std::string_view time = fields[0];
    std::optional<double> seconds = decimal(time);
    if (!seconds) {
      if (time.front() == '-' && decimal(time.substr(1))) {
        return fail("negative time " + quoted(time));
      }
      return fail("bad time " + quoted(time) + " (expected seconds, e.g. 1.5)");
    }
    if (fields.size() < 2) return fail("missing event after the time");

    const auto it = std::find_if(std::begin(kEvents), std::end(kEvents),
                                 [&](const EventName& e) { return e.name == fields[1]; });
    if (it == std::end(kEvents)) {
      return fail("unknown event " + quoted(fields[1]) +
                  " (expected down, up, tap, space, escape, enter or click)");
    }
    const std::size_t expected = it->takesArg ? 3 : 2;
    if (fields.size() < expected) return fail("click needs an object path");
    if (fields.size() > expected) {
      return fail("unexpected " + quoted(fields[expected]) + " after " + std::string(it->name));
    }
    result.events.push_back(ScriptEvent{
        *seconds, it->kind, it->takesArg ? std::string(fields[2]) : std::string(), lineNo});
  }

  std::stable_sort(
      result.events.begin(), result.events.end(),
      [](const ScriptEvent& a, const ScriptEvent& b) { return a.seconds < b.seconds; });
  return result;
}

ScriptParseResult loadInputScript(const std::filesystem::path& file) {
  ScriptParseResult result;
  const std::string name = file.string();
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    result.error = name + ": is a folder, not an input script";
    return result;
  }
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> f(std::fopen(file.c_str(), "rb"));
  if (!f) {
    result.error = name + ": cannot open (" + std::strerror(errno) + ")";
    return result;
  }
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  if (std::ferror(f.get())) {
    result.error = name + ": cannot read (" + std::strerror(errno) + ")";
    return result;
  }
  return parseInputScript(text, name);
}

}  // namespace bc
