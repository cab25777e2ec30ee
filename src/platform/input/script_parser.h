// Scripted input files (--input): timed events that stand in for a player in headless runs.
//
// One event a line: "<seconds> <event> [args]", fields separated by spaces or tabs. Events:
//   down, up, tap                   press / release / both, at the pointer's last position
//   move <x> <y>                    the pointer to (x, y)
//   drag <x0> <y0> <x1> <y1> <ms>   press at (x0, y0), glide to (x1, y1) in ms, release there
//   space, escape, enter            the keys (enter presses the shown page's main button)
//   blur                            the window loses the focus
//   click <object path>             one token, e.g. /Canvas/StartPage/StartButton
//   ad finished|skipped|failed      the result of the next rewarded video shown
// Positions are in the canvas's 1080 x 1920 reference units, origin at the bottom left, y up
// (plain decimals, a leading '-' allowed). Seconds and ms are non-negative plain decimals ("3",
// "2.5", ".25"). Blank lines and lines whose first non-blank character is '#' are skipped; CRLF
// line ends and a UTF-8 byte-order mark are accepted.
//
// Events come back sorted by time, in file order for equal times. The first bad line (unknown
// event, missing or extra argument, bad or negative number) fails the whole script with
// "<file>:<line>: <reason>" and no events. What an event does (a tap is a down and, one frame
// later, an up) is the input player's business, not the parser's. Depends on nothing.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

enum class ScriptEventKind { Down, Up, Tap, Space, Escape, Enter, Click, Move, Drag, Ad, Blur };

struct ScriptEvent {
  double seconds;
  ScriptEventKind kind;
  std::string arg;  // object path for Click, the result for Ad, else empty
  int line;         // 1-based line in the file
  // Move: x, y; Drag: x0, y0, x1, y1, ms; else zeros.
  std::array<double, 5> values{};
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
