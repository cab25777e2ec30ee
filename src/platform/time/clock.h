// The game clock: the one source of "now" for the whole game.
//
// The clock starts at the wall clock's local time when it is constructed, or at the moment pinned
// by setStart() (the --date flag). The main loop calls advance() once per frame with the frame's
// duration, and now() is the start plus the seconds advanced so far, so headless runs are
// reproducible and crossing midnight in a run changes today(). With setRealTime(true) (a window
// without --date) the elapsed part follows the monotonic wall clock since construction instead.
//
// Game code never reads the wall clock itself: timing comes from here and from event times.
// currentMillis32() is milliseconds since 1970-01-01 of the local time read as UTC, truncated to
// its low 32 bits; only differences of two readings mean anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/time/date.h"

namespace bc {

class Clock {
 public:
  Clock();

  // Pins the start moment; now() becomes that moment plus the time elapsed so far.
  void setStart(const LocalDateTime& start);
  // Adds one frame's duration; negative or non-finite durations are ignored.
  void advance(double seconds);
  void setRealTime(bool real);

  LocalDateTime now() const;
  std::string today() const;  // "yyyy-MM-dd"
  uint32_t currentMillis32() const;
  double secondsSinceStart() const;

 private:
  int64_t nowMicros() const;  // microseconds since 1970-01-01, local time read as UTC

  int64_t startMicros_ = 0;
  double advanced_ = 0.0;
  bool realTime_ = false;
  std::chrono::steady_clock::time_point constructed_;
};

}  // namespace bc
