// Developer log: the one place the engine and the game write diagnostic lines.
//
// Every entry is kept in memory (the last kMaxEntries, so a long session stays bounded), echoed to
// stderr as "[info] text" / "[error] text" while echo is on (the default), and appended to a log
// file once openFile() succeeded, flushed line by line so a crash loses nothing already logged.
// Each entry is stamped with the caller's time source (the game clock's simulated seconds); with
// no source set the stamp is 0. The JSON report and the tests read entries().
//
// File lines read "2026-12-24T18:10:00.123Z 12.345 [info] text": the wall-clock time (UTC, from
// the wall clock, settable for tests), the game seconds, the level. openRotating() keeps a folder
// bounded: the current file is rotated away (name.1, name.2, ...; the oldest of `keep` dropped)
// at open when it is already over `maxBytes`, and again whenever a line takes it over, so the
// folder never holds more than `keep` files of about `maxBytes` each.
//
// Not thread-safe: log from the thread that owns the Log (the main loop). Depends on nothing else.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bc {

enum class LogLevel { Info, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
  double seconds;  // time source reading when the entry was logged
};

class Log {
 public:
  static constexpr std::size_t kMaxEntries = 10000;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void info(std::string_view text);
  void error(std::string_view text);

  void setTimeSource(std::function<double()> source);
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  void setWallClock(WallClock clock);
  // Appends to the file, creating it and its folder if needed. On failure returns false, says why
  // on stderr and keeps logging everywhere else.
  bool openFile(const std::filesystem::path& file);
  struct Rotation {
    std::size_t maxBytes = 1 << 20;
    int keep = 4;  // files in the folder: the current one and keep - 1 older ones
  };
  // As openFile(dir / name), rotated as described above.
  bool openRotating(const std::filesystem::path& dir, const std::string& name, Rotation rotation);
  bool openRotating(const std::filesystem::path& dir, const std::string& name) {
    return openRotating(dir, name, Rotation{});
  }
  // The open file's descriptor (-1 without one), and a hook told each time it changes, so a
  // crash handler can write to the current file.
  int fileDescriptor() const;
  // A run's opening block in the file only (not an entry, not echoed): "==== title ====" (left
  // out when empty), then one "  name: value" a line.
  void writeHeader(const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& fields);
  void setFileChangedHook(std::function<void(int)> hook);
  void setEchoToStderr(bool echo);

  // Oldest first; at most kMaxEntries.
  const std::vector<LogEntry>& entries() const { return entries_; }
  void clear();

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };

  void add(LogLevel level, std::string_view text);
  void rotateIfFull();
  void adoptFile(std::FILE* f);

  std::vector<LogEntry> entries_;
  std::function<double()> timeSource_;
  WallClock wallClock_;
  std::function<void(int)> fileChanged_;
  std::filesystem::path rotatingFile_;  // empty: no rotation
  Rotation rotation_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  bool echo_ = true;
};

const char* logLevelName(LogLevel level);  // "info" / "error"

// "2026-12-24T18:10:00.123Z"
std::string wallClockStamp(std::chrono::system_clock::time_point when);

// Renames file to file.1, file.1 to file.2, ... and drops file.(keep - 1).
void rotateFiles(const std::filesystem::path& file, int keep);

}  // namespace bc
