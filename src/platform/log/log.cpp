/*
 * Sends each line through add() to stderr, the file and the memory list, and swaps log files as
 * they fill. Files change hands in adoptFile(), which also tells the hook the new descriptor.
 * Rotation is active only while rotatingFile_ is set, and its size check follows each write to the
 * file.
 */
#include "platform/log/log.h"

#include <cerrno>
#include <cstring>  // Required for: strerror()
#include <ctime>    // Required for: gmtime_r()
#include <system_error>

namespace bc {

const char* logLevelName(LogLevel level) {
  return level == LogLevel::Error ? "error" : "info";
}

void Log::FileCloser::operator()(std::FILE* f) const {
  std::fclose(f);
}

Log::Log() {
  entries_.reserve(256);
}

Log::~Log() = default;

void Log::info(std::string_view text) {
  add(LogLevel::Info, text);
}

void Log::error(std::string_view text) {
  add(LogLevel::Error, text);
}

void Log::setTimeSource(std::function<double()> source) {
  timeSource_ = std::move(source);
}

std::string wallClockStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  // Division rounds towards zero, so times before 1970 need one second less: -1 ms gives second -1
  // and, below, 999 ms, that is 23:59:59.999.
  const std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>((ms % 1000 + 1000) % 1000));
  return buf;
}

// Works from the oldest file down so that no rename lands on a file still to be moved. With keep =
// 4, .3 is removed, .2 becomes .3, .1 becomes .2 and the file becomes .1. Numbers that do not
// exist yet only set ec, which is ignored.
void rotateFiles(const std::filesystem::path& file, int keep) {
  std::error_code ec;
  auto numbered = [&](int i) {
    return std::filesystem::path(file.string() + "." + std::to_string(i));
  };
  if (keep <= 1) {
    std::filesystem::remove(file, ec);
    return;
  }
  std::filesystem::remove(numbered(keep - 1), ec);
  for (int i = keep - 2; i >= 1; --i) std::filesystem::rename(numbered(i), numbered(i + 1), ec);
  std::filesystem::rename(file, numbered(1), ec);
}

void Log::setWallClock(WallClock clock) {
  wallClock_ = std::move(clock);
}

void Log::setFileChangedHook(std::function<void(int)> hook) {
  fileChanged_ = std::move(hook);
  // Called at once, so a hook installed after the file was opened still learns its descriptor, or
  // -1 without one.
  if (fileChanged_) fileChanged_(fileDescriptor());
}

int Log::fileDescriptor() const {
  return file_ ? fileno(file_.get()) : -1;
}

void Log::writeHeader(const std::string& title,
                      const std::vector<std::pair<std::string, std::string>>& fields) {
  if (!file_) return;
  std::FILE* f = file_.get();
  if (!title.empty()) std::fprintf(f, "==== %s ====\n", title.c_str());
  for (const auto& [name, value] : fields)
    std::fprintf(f, "  %s: %s\n", name.c_str(), value.c_str());
  std::fflush(f);
  rotateIfFull();
}

// Takes ownership of f and closes the previous file before the hook runs; nullptr reports -1.
void Log::adoptFile(std::FILE* f) {
  file_.reset(f);
  if (fileChanged_) fileChanged_(fileDescriptor());
}

bool Log::openRotating(const std::filesystem::path& dir, const std::string& name,
                       Rotation rotation) {
  rotation_ = rotation;
  const auto file = dir / name;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // A file that does not exist yet sets ec and is not rotated.
  if (!ec && size >= rotation.maxBytes) rotateFiles(file, rotation.keep);
  if (!openFile(file)) return false;
  // Set after openFile(), which clears it; the other order would turn rotation off.
  rotatingFile_ = file;
  return true;
}

void Log::rotateIfFull() {
  if (rotatingFile_.empty() || !file_) return;
  const long at = std::ftell(file_.get());
  // The line that reaches the limit stays whole in the old file, and the next one starts the new
  // file.
  if (at < 0 || static_cast<std::size_t>(at) < rotation_.maxBytes) return;
  adoptFile(nullptr);
  rotateFiles(rotatingFile_, rotation_.keep);
  // If reopening fails, file_ stays empty and later lines still reach memory and, with echo on,
  // stderr.
  if (std::FILE* f = std::fopen(rotatingFile_.c_str(), "a")) adoptFile(f);
}

void Log::setEchoToStderr(bool echo) {
  echo_ = echo;
}

void Log::clear() {
  entries_.clear();
}

bool Log::openFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (f == nullptr) {
    // Copied at once, before another library call can change errno.
    const int err = errno;
    std::fprintf(stderr, "[error] cannot open log file %s: %s\n", file.c_str(), std::strerror(err));
    return false;
  }
  // Reached only once the new file is open, so a failed open keeps the previous file in use.
  adoptFile(f);
  rotatingFile_.clear();
  return true;
}

void Log::add(LogLevel level, std::string_view text) {
  // Read once, so the file line and the memory entry carry the same seconds.
  const double seconds = timeSource_ ? timeSource_() : 0.0;
  const char* name = logLevelName(level);
  if (echo_) {
    std::fprintf(stderr, "[%s] ", name);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    std::FILE* f = file_.get();
    const auto now = wallClock_ ? wallClock_() : std::chrono::system_clock::now();
    std::fprintf(f, "%s %.3f [%s] ", wallClockStamp(now).c_str(), seconds, name);
    // A string_view need not end in a zero byte, so the text is written by length rather than with
    // %s.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
    rotateIfFull();
  }
  // Dropping the oldest entry shifts the vector, but only once the session has logged
  // kMaxEntries lines; logging is rare next to frames, and the report wants one vector.
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(LogEntry{level, std::string(text), seconds});
}

}  // namespace bc
