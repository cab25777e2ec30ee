// The decode child: whatever it does, the parent carries on and says why nothing came back.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "import/isolated_decode.h"

namespace {

// Under AddressSanitizer its own SEGV handler ends the child with an exit status, not the signal.
#if defined(__SANITIZE_ADDRESS__)  // gcc
#define BC_TEST_UNDER_ASAN 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define BC_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(BC_TEST_UNDER_ASAN)
constexpr const char* kSegvError = "解码器在这个文件上中止了";
#else
// The number in the text is the signal's own: 11 is SIGSEGV, just as 6 is SIGABRT in the abort
// case.
constexpr const char* kSegvError = "解码器在这个文件上崩溃了（信号 11）";
#endif

// Each case hands runIsolated a job that fails in its own way, under a 0.5 limit that the 30 s
// sleep overruns, and expects a result that is not ok, the exact error text and no samples. The
// test process running on to the next case is itself part of the check.
TEST(IsolatedDecode, TheChildsFateNeverReachesTheParent) {
  const struct {
    const char* what;
    std::function<songs::ChildResult()> work;
    const char* error;
  } cases[] = {
      {"crash",
       [] {
         std::raise(SIGSEGV);
         // Not reached after the crash, but it gives the lambda the ChildResult return type that
         // the std::function field needs.
         return songs::ChildResult{};
       },
       kSegvError},
      {"abort",
       [] {
         std::abort();
         return songs::ChildResult{};
       },
       "解码器在这个文件上崩溃了（信号 6）"},
      {"hang",
       [] {
         std::this_thread::sleep_for(std::chrono::seconds(30));
         return songs::ChildResult{};
       },
       "解码这个文件用时太久"},
      {"flood",
       [] {
         // 5000 floats against the limit of 1000 passed to runIsolated below, so even a result
         // marked ok is refused.
         return songs::ChildResult{true, "", std::vector<float>(5000, 0.5f)};
       },
       "解码器送回了无效的数据"},
      {"refusal",
       [] {
         return songs::ChildResult{false, "it is not a song", {}};
       },
       "it is not a song"},
      {"throw", []() -> songs::ChildResult { throw std::runtime_error("out of luck"); },
       "out of luck"},
  };
  for (const auto& c : cases) {
    const auto r = songs::runIsolated(c.work, 0.5, 1000);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_TRUE(r.mono.empty()) << c.what;
  }
  const auto r = songs::runIsolated(
      [] {
        return songs::ChildResult{true, "", std::vector<float>{0.25f, -1.f, 3.f}};
      },
      5, 1000);
  ASSERT_TRUE(r.ok) << r.error;
  // Compared exactly: the samples come back bit for bit, and 3.0 is not clamped to 1.
  EXPECT_EQ(r.mono, (std::vector<float>{0.25f, -1.f, 3.f}));
}

}  // namespace
