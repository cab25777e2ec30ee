/*
 * Turns tap errors into one offset that a few wild taps cannot pull away, and supplies the per-tap
 * error itself. calibrate takes a first median, measures the spread around it, and takes a second
 * median over the taps that lie close enough.
 */
#include "daily/Calibration.h"

#include <algorithm>
#include <cmath>

namespace {

// Needs at least one value. For an even count the partial sort leaves the lower middle as the
// largest of the first half: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
double median(std::vector<double> v) {
  const size_t n = v.size();
  std::nth_element(v.begin(), v.begin() + static_cast<long>(n / 2), v.end());
  const double upper = v[n / 2];
  if (n % 2) return upper;
  return (upper + *std::max_element(v.begin(), v.begin() + static_cast<long>(n / 2))) / 2;
}

}  // namespace

std::optional<CalibrationResult> calibrate(std::span<const double> errors) {
  // A tap with no finite time (a broken clock read) is dropped before anything else counts it.
  std::vector<double> finite;
  finite.reserve(errors.size());
  for (const double e : errors)
    if (std::isfinite(e)) finite.push_back(e);
  if (finite.size() < static_cast<size_t>(kMinCalibrationTaps)) return std::nullopt;
  const double m = median(finite);
  std::vector<double> deviations;
  deviations.reserve(errors.size());
  for (const double e : finite) deviations.push_back(std::abs(e - m));
  const double mad = median(deviations);
  CalibrationResult r;
  std::vector<double> kept;
  // Walks the original errors, not the finite ones, so that kept matches the caller's indices.
  for (const double e : errors) {
    const bool keep = std::isfinite(e) && std::abs(e - m) <= std::max(3 * mad, 1e-12);
    r.kept.push_back(keep);
    if (keep)
      kept.push_back(e);
    else
      ++r.dropped;
  }
  r.offset = kept.empty() ? m : median(kept);
  return r;
}

double beatError(double musicTime, double first, double period) {
  if (!(period > 0)) return 0;
  const double k = std::round((musicTime - first) / period);
  return musicTime - (first + k * period);
}
