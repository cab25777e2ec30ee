/*
 * Exercises the log's three outputs: the entries kept in memory, the echo to stderr and the file
 * on disk. A message is stamped from a replaceable time source, and file lines also carry a wall
 * clock, so the tests inject both to get exact text. File tests work in a scratch folder and read
 * the file back, sometimes while the log is still open. Most tests turn the echo off, which does
 * not stop entries from being kept.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"
namespace bc {
namespace {

namespace fs = std::filesystem;

// Owns a scratch folder for one test. Declare it before the Log: locals are destroyed in reverse
// order, so the log goes first and the folder is removed after it.
class TempDir {
 public:
  TempDir() : path_(bctest::testScratchDir("log")) {}
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, which matters in a
    // destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Returns the whole file as text; a file that cannot be opened reads as an empty string.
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
  // Captures now by reference, so assigning to it moves the clock for later entries. Entries made
  // before a source is set have time 0. Both 1.25 and 7.5 are exact in binary, so plain equality
  // holds.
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
  // The echo is left untouched here because it must be on by default.
  Log log;
  testing::internal::CaptureStderr();
  log.info("hello");
  log.error("bad thing");
  log.setEchoToStderr(false);
  log.info("quiet");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[info] hello\n[error] bad thing\n");
  EXPECT_EQ(log.entries().size(), 3u);
}

TEST(Log, KeepsOnlyTheNewestEntries) {
  Log log;
  log.setEchoToStderr(false);
  const std::size_t extra = 5;
  for (std::size_t i = 0; i < Log::kMaxEntries + extra; ++i) log.info(std::to_string(i));
  const auto& e = log.entries();
  ASSERT_EQ(e.size(), Log::kMaxEntries);
  // With five entries too many, "0" to "4" are dropped and "5" becomes the oldest.
  EXPECT_EQ(e.front().text, std::to_string(extra));
  EXPECT_EQ(e.back().text, std::to_string(Log::kMaxEntries + extra - 1));
}

TEST(LogFile, AppendsFlushedLinesAcrossSessions) {
  TempDir dir;
  const fs::path file = dir.path() / "logs" / "dev.log";  // folder does not exist yet
  {
    // The scope ends the first log before the second opens the same file, which must append and
    // not truncate.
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
  const fs::path blocker = dir.path() / "not-a-folder";
  // The temporary stream closes at the end of this statement. A regular file now stands where a
  // folder is needed, so opening a log below it has to fail.
  std::ofstream(blocker) << "x";
  Log log;
  log.setEchoToStderr(false);
  // The failure goes to stderr even with the echo off, and it is not stored: the single entry
  // below is the later message.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(log.openFile(blocker / "dev.log"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find((blocker / "dev.log").string()), std::string::npos) << err;
  log.info("still kept");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "still kept");
}

TEST(LogFile, LinesCarryTheWallClockTimeAndRunsOpenWithAHeader) {
  TempDir dir;
  Log log;
  log.setEchoToStderr(false);
  // 2026-12-24 18:10:00.042 UTC
  log.setWallClock([] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798135800042LL));
  });
  log.setTimeSource([] { return 1.5; });
  ASSERT_TRUE(log.openRotating(dir.path(), "beatcar.log"));
  log.writeHeader("beatcar 1.2.3 run", {{"scene", "MainPage"}});
  // An empty title writes the fields without a "====" line, so they continue the header above.
  log.writeHeader("", {{"audio", "simulated"}});
  log.info("hello");
  EXPECT_EQ(readFile(dir.path() / "beatcar.log"),
            "==== beatcar 1.2.3 run ====\n  scene: MainPage\n  audio: simulated\n"
            "2026-12-24T18:10:00.042Z 1.500 [info] hello\n");
  ASSERT_EQ(log.entries().size(), 1u) << "the header is for the file, not an entry";

  // One millisecond before the epoch must round down to the previous second, giving 59.999;
  // rounding toward zero would give a negative fraction. The middle value falls on the leap day of
  // 2000, a century year that has one.
  const struct {
    long long ms;
    const char* stamp;
  } stamps[] = {{0, "1970-01-01T00:00:00.000Z"},
                {951782400999LL, "2000-02-29T00:00:00.999Z"},
                {-1, "1969-12-31T23:59:59.999Z"}};
  for (const auto& c : stamps)
    EXPECT_EQ(
        wallClockStamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(c.ms))),
        c.stamp);
}

TEST(LogFile, RotationKeepsTheFolderBounded) {
  TempDir dir;
  // keep counts the current file too: beatcar.log, .1 and .2 make three.
  const Log::Rotation rotation{.maxBytes = 2000, .keep = 3};
  int hookCalls = 0, lastFd = -1;
  const std::string line(99, 'x');  // with the stamps, about 140 bytes a line
  // Each session writes about 100 x 140 = 14000 bytes against a limit of 2000, so every one
  // rotates several times while logging.
  for (int session = 0; session < 4; ++session) {
    Log log;
    log.setEchoToStderr(false);
    // Set before opening, so that the hook also hears of the first file.
    log.setFileChangedHook([&](int fd) {
      ++hookCalls;
      lastFd = fd;
    });
    ASSERT_TRUE(log.openRotating(dir.path(), "beatcar.log", rotation));
    for (int i = 0; i < 100; ++i)
      log.info(std::to_string(session) + "-" + std::to_string(i) + line);
    EXPECT_EQ(lastFd, log.fileDescriptor()) << "the hook follows every new file";
  }
  EXPECT_GT(hookCalls, 4 * 5) << "the files were rotated while logging, not only at open";
  std::vector<std::string> names;
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
    // The extra 200 bytes leave room for one line, about 140 bytes, crossing the limit.
    EXPECT_LE(e.file_size(), rotation.maxBytes + 200) << e.path();
    total += e.file_size();
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"beatcar.log", "beatcar.log.1", "beatcar.log.2"}));
  EXPECT_LE(total, 3 * (rotation.maxBytes + 200));
  // The newest lines are kept, the oldest dropped, in order.
  const std::string kept = readFile(dir.path() / "beatcar.log.2") +
                           readFile(dir.path() / "beatcar.log.1") +
                           readFile(dir.path() / "beatcar.log");
  EXPECT_NE(kept.find("3-99x"), std::string::npos);
  // The x closes the index, so "3-0x" cannot match inside "3-10x". A lost "3-80x" would give npos,
  // the largest value, and fail this comparison too.
  EXPECT_LT(kept.find("3-80x"), kept.find("3-99x"));
  EXPECT_EQ(kept.find("3-0x"), std::string::npos);

  // A file already over the limit at open is rotated before the first line.
  std::ofstream(dir.path() / "beatcar.log", std::ios::app) << std::string(3000, 'y');
  Log log;
  log.setEchoToStderr(false);
  ASSERT_TRUE(log.openRotating(dir.path(), "beatcar.log", rotation));
  log.info("fresh");
  EXPECT_EQ(readFile(dir.path() / "beatcar.log").find('y'), std::string::npos);
}

}  // namespace
}  // namespace bc
