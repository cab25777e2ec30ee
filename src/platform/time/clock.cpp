#include "platform/time/clock.h"

#include <cmath>

namespace bc {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

Clock::Clock() : constructed_(std::chrono::steady_clock::now()) {
  // Keep the wall clock's fraction of a second so real-time seconds tick on true boundaries.
  const int64_t unixMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  const int64_t unixSeconds = floorDiv(unixMicros, kMicrosPerSecond);
  startMicros_ = toEpochSeconds(localTimeOf(unixSeconds)) * kMicrosPerSecond +
                 (unixMicros - unixSeconds * kMicrosPerSecond);
}

void Clock::setStart(const LocalDateTime& start) {
  startMicros_ = toEpochSeconds(start) * kMicrosPerSecond;
}

void Clock::advance(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) advanced_ += seconds;
}

void Clock::setRealTime(bool real) {
  realTime_ = real;
}

double Clock::secondsSinceStart() const {
  if (!realTime_) return advanced_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - constructed_).count();
}

int64_t Clock::nowMicros() const {
  // Rounding to whole microseconds absorbs the drift of summing frame durations such as 1/60,
  // so sixty such frames make exactly one second.
  return startMicros_ + std::llround(secondsSinceStart() * 1e6);
}

LocalDateTime Clock::now() const {
  return fromEpochSeconds(floorDiv(nowMicros(), kMicrosPerSecond));
}

std::string Clock::today() const {
  return formatDate(now());
}

uint32_t Clock::currentMillis32() const {
  return static_cast<uint32_t>(static_cast<uint64_t>(floorDiv(nowMicros(), 1000)));
}

}  // namespace bc
