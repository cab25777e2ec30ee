// What the result pages show of a run's timing: the turns' errors (seconds, early < 0) in a small
// early/late histogram and their mean.
//
// kTimingBins bins of kTimingBinMs each, centred on 0 (the middle bin holds errors within half a
// bin of the beat); the outer bins also take every error beyond them. Errors that are not finite
// are skipped.
#pragma once

#include <array>
#include <span>

inline constexpr int kTimingBins = 9;
inline constexpr double kTimingBinMs = 15;

struct TimingSummary {
  std::array<int, kTimingBins> bins{};
  int turns = 0;
  double meanMs = 0;
  int peak() const;  // the fullest bin's count
};

TimingSummary summarizeTiming(std::span<const float> errors);
