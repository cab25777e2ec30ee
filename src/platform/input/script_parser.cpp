/*
 * Turns the text of an input script into a time-ordered list of events, or into a single error
 * message. loadInputScript reads the whole file into memory and hands the bytes to
 * parseInputScript, which cuts them into lines and each line into tokens. The second token picks a
 * row of kEvents, and that row decides how many arguments must follow and how they are read.
 * Tokens are views into the text, so whatever an event keeps is copied out before the function
 * returns.
 */
#include "platform/input/script_parser.h"

#include <algorithm>
#include <cerrno>
#include <charconv>  // Required for: from_chars()
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>  // Required for: strerror()
#include <memory>
#include <optional>

#include "platform/log/log_value.h"

namespace bc {

namespace {

// What follows an event's name.
enum class Args { None, Path, Point, Drag, AdResult };

// One row drives the lookup, the argument check and the messages. For Point and Drag rows, count
// must not exceed the five slots of ScriptEvent::values, since the parser writes that many.
struct EventName {
  std::string_view name;
  ScriptEventKind kind;
  Args args;
  std::size_t count;      // argument fields
  std::string_view form;  // for messages
};

// The names must stay string literals: scriptEventName hands out name.data() as a C string, which
// needs the terminating zero. The "unknown event" message spells the names out by hand, so a new
// row has to be added there too.
constexpr EventName kEvents[] = {
    {"down", ScriptEventKind::Down, Args::None, 0, "down"},
    {"up", ScriptEventKind::Up, Args::None, 0, "up"},
    {"tap", ScriptEventKind::Tap, Args::None, 0, "tap"},
    {"space", ScriptEventKind::Space, Args::None, 0, "space"},
    {"escape", ScriptEventKind::Escape, Args::None, 0, "escape"},
    {"enter", ScriptEventKind::Enter, Args::None, 0, "enter"},
    {"blur", ScriptEventKind::Blur, Args::None, 0, "blur"},
    {"click", ScriptEventKind::Click, Args::Path, 1, "click <object path>"},
    {"move", ScriptEventKind::Move, Args::Point, 2, "move <x> <y>"},
    {"drag", ScriptEventKind::Drag, Args::Drag, 5, "drag <x0> <y0> <x1> <y1> <ms>"},
    {"ad", ScriptEventKind::Ad, Args::AdResult, 1, "ad finished|skipped|failed"},
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The views point into the caller's text and are valid only as long as it is.
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    // Trailing blanks leave start at the end of the line; skipping that empty piece is what lets
    // the parser call front() on a token without a check.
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
  // ".25" and "3." pass; "", "." and "1.2.3" do not.
  if (digits == 0 || dots > 1) return std::nullopt;
  double value = 0;
#ifdef __EMSCRIPTEN__
  // Its libc++ has no floating-point from_chars; the text is digits and one dot, which strtod
  // reads the same in the C locale the page runs in.
  const std::string text(s);
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod gives infinity for a string of digits too long for a double, so the finite check is
  // what refuses it here.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
#else
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole token, and a value too large for a double comes back as an
  // error code instead of a number.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
#endif
  return value;
}

// A position: a plain decimal with an optional leading '-'.
std::optional<double> coordinate(std::string_view s) {
  // Only one '-' is taken off. "--5" still fails because decimal() accepts no sign, and a lone "-"
  // fails because no digit is left.
  const bool negative = !s.empty() && s.front() == '-';
  auto v = decimal(negative ? s.substr(1) : s);
  if (v && negative) *v = -*v;
  return v;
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
  // Reached only by a kind that has no row in kEvents.
  return "?";
}

ScriptParseResult parseInputScript(std::string_view text, std::string_view fileName) {
  ScriptParseResult result;
  // Left in place, the mark would stick to the first token, so a leading "1.5" would be a bad time
  // and a leading '#' would not be seen as a comment.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Counts skipped lines as well, so that the number in an error matches the line in the file.
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a '\n'. Without the npos case, end + 1 would wrap round to 0, nothing
    // would be removed and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto fields = tokens(line);
    if (fields.empty() || fields[0].front() == '#') continue;

    // Drops the events gathered from earlier lines, so a failed result never carries half a
    // script.
    auto fail = [&](std::string_view reason) {
      result.events.clear();
      result.error = lineError(fileName, lineNo, reason);
      return result;
    };

    const std::string_view time = fields[0];
    std::optional<double> seconds = decimal(time);
    if (!seconds) {
      // decimal() refuses any sign, so "-1.5" lands here. Trying it again without the '-' tells a
      // negative time from plain rubbish such as "-x".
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
                  " (expected down, up, tap, move, drag, space, escape, enter, blur, click or ad)");
    }
    // The time and the name come first: a drag needs 2 + 5 = 7 fields. An object path containing a
    // blank splits into two tokens and is reported as an unexpected argument.
    const std::size_t expected = 2 + it->count;
    if (fields.size() < expected) return fail(std::string(it->form) + ": missing argument");
    if (fields.size() > expected) {
      return fail("unexpected " + quoted(fields[expected]) + " after " + std::string(it->form));
    }
    ScriptEvent event{*seconds, it->kind, std::string(), lineNo};
    switch (it->args) {
      case Args::None:
        break;
      case Args::Path:
        event.arg = std::string(fields[2]);
        break;
      case Args::AdResult:
        if (fields[2] != "finished" && fields[2] != "skipped" && fields[2] != "failed")
          return fail("bad ad result " + quoted(fields[2]) +
                      " (expected finished, skipped or failed)");
        event.arg = std::string(fields[2]);
        break;
      case Args::Point:
      case Args::Drag:
        for (std::size_t i = 0; i < it->count; ++i) {
          const std::string_view field = fields[2 + i];
          // The duration of a drag is not a position: it cannot be negative.
          const bool isMs = it->args == Args::Drag && i == 4;
          // In "drag 0 0 -5 10 200" the -5 is fine as a position, but a duration of -200 would be
          // refused.
          const auto v = isMs ? decimal(field) : coordinate(field);
          if (!v) return fail("bad number " + quoted(field) + " in " + std::string(it->form));
          event.values[i] = *v;
        }
        break;
    }
    result.events.push_back(std::move(event));
  }

  // ScriptedInput::sample stops at the first event that is not yet due, so an unsorted list would
  // hold back earlier events. Stability matters as well: a "down" and an "up" written for the same
  // second must stay in that order, or the pointer would end up held.
  std::stable_sort(
      result.events.begin(), result.events.end(),
      [](const ScriptEvent& a, const ScriptEvent& b) { return a.seconds < b.seconds; });
  return result;
}

ScriptParseResult loadInputScript(const std::filesystem::path& file) {
  ScriptParseResult result;
  const std::string name = file.string();
  std::error_code ec;
  // Opening a folder for reading can succeed on some systems and fail only at the first read, so
  // it is caught here with a clearer message. If the check itself fails, as for a missing file, it
  // yields false and fopen below supplies the reason.
  if (std::filesystem::is_directory(file, ec)) {
    result.error = name + ": is a folder, not an input script";
    return result;
  }
  // Closes the file on every way out. unique_ptr does not call it for a null pointer, so a failed
  // open never reaches fclose.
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
  // fread returns 0 both at the end of the file and on an error. Without this test a half-read
  // file would be parsed as a shorter script.
  if (std::ferror(f.get())) {
    result.error = name + ": cannot read (" + std::strerror(errno) + ")";
    return result;
  }
  return parseInputScript(text, name);
}

}  // namespace bc
