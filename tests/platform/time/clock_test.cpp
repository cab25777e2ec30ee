/*
 * Tests a clock that holds a start time plus the seconds fed to it frame by frame, and derives
 * date, local time and a 32-bit millisecond counter from them. Most tests pin the start with
 * setStart so that results are exact; those that read the wall clock allow a few seconds of
 * tolerance.
 */
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace bc {
namespace {

int64_t secondsBetween(const LocalDateTime& a, const LocalDateTime& b) {
  return toEpochSeconds(b) - toEpochSeconds(a);
}

TEST(Clock, StartsAtTheWallClocksLocalTime) {
  const LocalDateTime before = localNow();
  Clock clock;
  EXPECT_LE(std::llabs(secondsBetween(before, clock.now())), 2);
  EXPECT_EQ(clock.secondsSinceStart(), 0.0);
}

TEST(Clock, AdvancesByFrameDurationsWithoutDrift) {
  Clock clock;
  clock.setStart({2024, 6, 1, 10, 0, 0});
  // 3600 steps of 1/60 s add up to one minute although 1/60 has no exact binary form, so rounding
  // must not leave now() at 10:00:59.
  for (int frame = 0; frame < 60 * 60; ++frame) clock.advance(1.0 / 60.0);
  EXPECT_EQ(clock.now(), (LocalDateTime{2024, 6, 1, 10, 1, 0}));
  EXPECT_NEAR(clock.secondsSinceStart(), 60.0, 1e-9);
  clock.advance(-5.0);  // a bogus frame time never turns the clock back
  clock.advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(clock.now(), (LocalDateTime{2024, 6, 1, 10, 1, 0}));
}

TEST(Clock, CrossingMidnightChangesToday) {
  Clock clock;
  clock.setStart({2024, 2, 28, 23, 59, 59});
  EXPECT_EQ(clock.today(), "2024-02-28");
  clock.advance(0.5);
  EXPECT_EQ(clock.today(), "2024-02-28");
  clock.advance(0.5);
  EXPECT_EQ(clock.today(), "2024-02-29");
  clock.advance(24 * 3600);
  EXPECT_EQ(clock.today(), "2024-03-01");
  EXPECT_EQ(clock.now(), (LocalDateTime{2024, 3, 1, 0, 0, 0}));
}

TEST(Clock, MillisecondsCountLocalTimeFrom1970) {
  Clock clock;
  clock.setStart({2024, 1, 1, 0, 0, 0});
  const uint64_t sinceEpoch = 1704067200000ull;
  // The cast keeps the count modulo 2^32: 1704067200000 becomes 3260150784.
  EXPECT_EQ(clock.currentMillis32(), static_cast<uint32_t>(sinceEpoch));
  clock.advance(0.25);
  EXPECT_EQ(clock.currentMillis32(), static_cast<uint32_t>(sinceEpoch + 250));
}

TEST(Clock, MillisecondDifferencesSurviveThe32BitWrap) {
  // A start whose millisecond count sits just below a multiple of 2^32.
  int64_t start = 1700000000;
  // Each step adds 1000 ms and the window is 1500 ms wide, so the search cannot jump over it. Any
  // start found there wraps when 1.5 s are added.
  while ((static_cast<uint64_t>(start) * 1000) % (uint64_t{1} << 32) < (uint64_t{1} << 32) - 1500) {
    ++start;
  }
  Clock clock;
  clock.setStart(fromEpochSeconds(start));
  const uint32_t before = clock.currentMillis32();
  clock.advance(1.5);
  const uint32_t after = clock.currentMillis32();
  ASSERT_LT(after, before);  // the counter did wrap
  // Unsigned subtraction is modulo 2^32, so the difference stays 1500 although after is the
  // smaller number.
  EXPECT_EQ(static_cast<uint32_t>(after - before), 1500u);
}

TEST(Clock, RealTimeFollowsTheWallClockNotFrames) {
  Clock clock;
  clock.setRealTime(true);
  clock.advance(3600.0);
  EXPECT_LT(clock.secondsSinceStart(), 5.0);
  EXPECT_LE(std::llabs(secondsBetween(localNow(), clock.now())), 2);

  clock.setRealTime(false);  // back to frame time: the advanced hour counts again
  EXPECT_EQ(clock.secondsSinceStart(), 3600.0);
}

}  // namespace
}  // namespace bc
