/*
 * Folds the errors into bin counts, a turn count and a mean in one pass.
 */
#include "runpages/TimingSummary.h"

#include <algorithm>
#include <cmath>

int TimingSummary::peak() const {
  return *std::max_element(bins.begin(), bins.end());
}

TimingSummary summarizeTiming(std::span<const float> errors) {
  TimingSummary s;
  double sum = 0;
  constexpr int half = kTimingBins / 2;
  for (const float e : errors) {
    if (!std::isfinite(e)) continue;
    const double ms = static_cast<double>(e) * 1000;
    const double at = std::round(ms / kTimingBinMs);
    // Clamped before the cast, so huge errors stay in range: 0.02 s rounds to 1, bin 5; -0.2 s
    // clamps to -4, bin 0.
    const int bin = static_cast<int>(std::clamp(at, -double(half), double(half))) + half;
    ++s.bins[static_cast<size_t>(bin)];
    sum += ms;
    ++s.turns;
  }
  if (s.turns) s.meanMs = sum / s.turns;
  return s;
}
