// Developer log: the one place the engine and the game write diagnostic lines.
//
// Every entry is kept in memory (the last kMaxEntries, so a long session stays bounded), echoed to
// stderr as "[info] text" / "[error] text" while echo is on (the default), and appended to a log
// file once openFile() succeeded, flushed line by line so a crash loses nothing already logged.
// Each entry is stamped with the caller's time source (the game clock's simulated seconds); with
// no source set the stamp is 0. The JSON report and the tests read entries().
//
// Not thread-safe: log from the thread that owns the Log (the main loop). Depends on nothing else.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  // Appends to the file, creating it and its folder if needed. On failure returns false, says why
  // on stderr and keeps logging everywhere else.
  bool openFile(const std::filesystem::path& file);
  void setEchoToStderr(bool echo);

  // Oldest first; at most kMaxEntries.
  const std::vector<LogEntry>& entries() const { return entries_; }
  void clear();

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };

  void add(LogLevel level, std::string_view text);

  std::vector<LogEntry> entries_;
  std::function<double()> timeSource_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  bool echo_ = true;
};

const char* logLevelName(LogLevel level);  // "info" / "error"

}  // namespace bc
