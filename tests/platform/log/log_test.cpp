/*
 * Checks that Log keeps entries in memory, echoes them to stderr and appends them to a file. An
 * entry carries its level, its text and the seconds given by the caller's time source. Echo starts
 * switched on, so tests turn it off where its output is not wanted.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bc {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::path(testing::TempDir()) / "bc-log-XXXXXX").string();
    // mkdtemp fills in the X's inside pattern and creates the folder, so each TempDir gets its
    // own.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Log, KeepsEntriesWithLevelAndCallerTime) {
  Log log;
  log.setEchoToStderr(false);
  log.info("before any time source");
  double now = 1.25;
  // now is captured by reference: changing it moves the log's clock, while entries already made
  // keep their time. The entry logged before this call has 0.
  log.setTimeSource([&] { return now; });
  log.error("disk full");
  now = 7.5;
  log.info("recovered");

  const auto& e = log.entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].level, LogLevel::Info);
  EXPECT_EQ(e[0].seconds, 0.0);
  EXPECT_EQ(e[1].level, LogLevel::Error);
  EXPECT_EQ(e[1].text, "disk full");
  EXPECT_EQ(e[1].seconds, 1.25);
  EXPECT_EQ(e[2].text, "recovered");
  EXPECT_EQ(e[2].seconds, 7.5);

  log.clear();
  EXPECT_TRUE(log.entries().empty());
}

TEST(Log, EchoesToStderrWithLevelPrefixOnlyWhenOn) {
  Log log;
  testing::internal::CaptureStderr();
  log.info("hello");
  log.error("bad thing");
  log.setEchoToStderr(false);
  log.info("quiet");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[info] hello\n[error] bad thing\n");
  // Echo affects only stderr: "quiet" is missing from the output but still counted here.
  EXPECT_EQ(log.entries().size(), 3u);
}

TEST(Log, KeepsOnlyTheNewestEntries) {
  Log log;
  log.setEchoToStderr(false);
  const std::size_t extra = 5;
  // Five entries too many push out the texts 0 to 4, so the oldest one left is "5".
  for (std::size_t i = 0; i < Log::kMaxEntries + extra; ++i) log.info(std::to_string(i));
  const auto& e = log.entries();
  ASSERT_EQ(e.size(), Log::kMaxEntries);
  EXPECT_EQ(e.front().text, std::to_string(extra));
  EXPECT_EQ(e.back().text, std::to_string(Log::kMaxEntries + extra - 1));
}

TEST(LogFile, AppendsFlushedLinesAcrossSessions) {
  TempDir dir;
  const fs::path file = dir.path() / "logs" / "dev.log";  // folder does not exist yet
  {
    // The inner scope destroys this Log before the next one opens the same file, so the second
    // must append and not truncate.
    Log log;
    log.setEchoToStderr(false);
    ASSERT_TRUE(log.openFile(file));
    log.info("first session");
  }
  Log log;
  log.setEchoToStderr(false);
  ASSERT_TRUE(log.openFile(file));
  log.setTimeSource([] { return 2.5; });
  log.error("second session");
  // Read while the log is still open: each line must already be on disk.
  const std::string text = readFile(file);
  EXPECT_NE(text.find("[info] first session\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2.500 [error] second session\n"), std::string::npos) << text;
  EXPECT_LT(text.find("first session"), text.find("second session"));
}

TEST(LogFile, UnopenableFileIsReportedAndLoggingGoesOn) {
  TempDir dir;
  // A plain file stands where a folder is needed, so opening a path below it fails whatever
  // permissions the user has.
  const fs::path blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  Log log;
  log.setEchoToStderr(false);
  // Echo is off, yet the failed open must still reach stderr and name the path.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(log.openFile(blocker / "dev.log"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find((blocker / "dev.log").string()), std::string::npos) << err;
  log.info("still kept");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "still kept");
}

}  // namespace
}  // namespace bc
