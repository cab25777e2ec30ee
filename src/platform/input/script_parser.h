// Scripted input files (--input): timed events that stand in for a player in headless runs.
//
// One event a line: "<seconds> <event> [arg]", fields separated by spaces or tabs. Events: down,
// up, tap, space, escape, enter, and click <object path> (one token, e.g.
// /Canvas/StartPage/StartButton). Seconds is a non-negative plain decimal ("3", "2.5", ".25").
// Blank lines and lines whose first non-blank character is '#' are skipped; CRLF line ends and a
// UTF-8 byte-order mark are accepted.
//
// Events come back sorted by time, in file order for equal times. The first bad line (unknown
// event, missing or extra argument, bad or negative number) fails the whole script with
// "<file>:<line>: <reason>" and no events. What an event does (a tap is a down and, one frame
// later, an up) is the input player's business, not the parser's. Depends on nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

enum class ScriptEventKind { Down, Up, Tap, Space, Escape, Enter, Click };

struct ScriptEvent {
  double seconds;
  ScriptEventKind kind;
  std::string arg;  // object path for Click, else empty
  int line;         // 1-based line in the file
};

struct ScriptParseResult {
  std::vector<ScriptEvent> events;
  std::string error;  // empty when ok; else "<file>:<line>: <reason>"

  bool ok() const { return error.empty(); }
};

ScriptParseResult parseInputScript(std::string_view text, std::string_view fileName);
// Reads and parses a file; an unreadable file gives "<file>: <reason>".
ScriptParseResult loadInputScript(const std::filesystem::path& file);

const char* scriptEventName(ScriptEventKind kind);  // "down", "click", ...

}  // namespace bc
