// A deliberate crash in a child process leaves its cause and a symbolised backtrace in the log
// file, and the process still dies of what killed it.
#include "platform/crash/crash_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/log/log.h"
#include "support/scratch.h"

namespace {

// A write to a page that may not be touched: a real fault, not a raised signal, and not one the
// compiler may reason away as undefined behaviour.
[[gnu::noinline]] void crashByBadWrite() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

[[gnu::noinline]] void crashByAbort() {
  std::abort();
}

[[gnu::noinline]] void crashByUncaughtException() {
  // Escaping a thread's function, the exception reaches std::terminate untouched by the test
  // framework.
  std::thread([] { throw std::runtime_error("deliberate failure"); }).join();
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CrashHandler, ACrashWritesItsCauseAndABacktraceToTheLogBeforeDying) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*crash)();
    int signal;
    const char* cause;
    const char* frame;  // a function the backtrace must name
  } cases[] = {
      {"bad write", crashByBadWrite, SIGSEGV, "crash: SIGSEGV", "crashByBadWrite"},
      {"abort", crashByAbort, SIGABRT, "crash: SIGABRT", "crashByAbort"},
      {"uncaught exception", crashByUncaughtException, SIGABRT,
       "crash: uncaught exception (St13runtime_error): deliberate failure",
       "crashByUncaughtException"},
  };
  // Not named by the pid: the death test's child may be a new process of this program.
  const std::filesystem::path dir = BC_CRASH_TEST_DIR;
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "beatcar.log";
    std::filesystem::remove(file);
    EXPECT_EXIT(
        {
          bc::Log log;
          log.setEchoToStderr(false);
          log.setFileChangedHook(bc::setCrashLogFd);
          log.openRotating(dir, "beatcar.log");
          bc::installCrashHandler();
          log.info("before the crash");
          c.crash();
        },
        ::testing::KilledBySignal(c.signal), ::testing::HasSubstr(c.cause));
    const std::string text = readFile(file);
    EXPECT_NE(text.find("[info] before the crash"), std::string::npos) << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    EXPECT_NE(text.find("  #0 "), std::string::npos) << text;
    EXPECT_NE(text.find(c.frame), std::string::npos) << "the backtrace names the function\n"
                                                     << text;
    EXPECT_NE(text.find("crash_test.cpp:"), std::string::npos) << "with its source line\n" << text;
  }
  std::filesystem::remove_all(dir);
}

TEST(CrashHandler, BacktraceOfALiveThreadNamesItsCallers) {
  const auto file = bctest::testScratchDir("crash") / "backtrace.txt";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  bc::writeBacktrace(fd);
  ::close(fd);
  const std::string text = readFile(file);
  EXPECT_NE(text.find("bc::writeBacktrace"), std::string::npos) << text;
  EXPECT_NE(text.find("BacktraceOfALiveThreadNamesItsCallers"), std::string::npos) << text;
  std::filesystem::remove(file);
}

}  // namespace
