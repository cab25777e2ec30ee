// Shared by the preference suites: a scratch folder and log inspection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "support/scratch.h"

namespace bc::test {

// Owns its folder: the whole tree goes when the object dies, so path() is useful only during its
// lifetime.
class TempDir {
 public:
  TempDir() : path_(bctest::testScratchDir("prefs")) {}
  ~TempDir() {
    std::error_code ec;
    // With ec a failed removal is ignored; the throwing overload would terminate the process from
    // this destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Counts entries, not occurrences: one error containing the needle twice adds 1.
inline int errorsMentioning(const Log& log, std::string_view needle) {
  int n = 0;
  for (const auto& e : log.entries()) {
    if (e.level == LogLevel::Error && e.text.find(needle) != std::string::npos) ++n;
  }
  return n;
}

inline int errorCount(const Log& log) {
  return errorsMentioning(log, "");
}

// Includes every level, so a failed check also shows what was logged around the error.
inline std::string dump(const Log& log) {
  std::string out;
  for (const auto& e : log.entries())
    out += "  [" + std::string(logLevelName(e.level)) + "] " + e.text + "\n";
  return out;
}

}  // namespace bc::test
