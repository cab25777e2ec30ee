/*
 * Sends each log line to up to three places: stderr, an optional file and a bounded list in
 * memory. info() and error() both end in add(), which reads the time source once, so the file and
 * the stored entry carry the same stamp.
 */
#include "platform/log/log.h"

#include <cerrno>
#include <cstring>  // Required for: strerror()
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

void Log::setEchoToStderr(bool echo) {
  echo_ = echo;
}

void Log::clear() {
  entries_.clear();
}

// A folder that cannot be created is not reported here, because fopen then fails and gives the
// reason. On failure a file opened earlier stays in use; on success reset() closes it.
bool Log::openFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (f == nullptr) {
    const int err = errno;
    std::fprintf(stderr, "[error] cannot open log file %s: %s\n", file.c_str(), std::strerror(err));
    return false;
  }
  file_.reset(f);
  return true;
}

void Log::add(LogLevel level, std::string_view text) {
  const double seconds = timeSource_ ? timeSource_() : 0.0;
  const char* name = logLevelName(level);
  if (echo_) {
    std::fprintf(stderr, "[%s] ", name);
    // fwrite takes the length from the view, which need not end in a null character.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    std::FILE* f = file_.get();
    std::fprintf(f, "%.3f [%s] ", seconds, name);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  // Dropping the oldest entry shifts the vector, but only once the session has logged
  // kMaxEntries lines; logging is rare next to frames, and the report wants one vector.
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(LogEntry{level, std::string(text), seconds});
}

}  // namespace bc
