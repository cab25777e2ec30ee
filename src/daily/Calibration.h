// The timing offset a player's taps ask for.
//
// Each tap's error is its music time minus the nearest beat's (seconds; late > 0). The offset is
// the median error after dropping the outliers: taps farther than three median absolute
// deviations from the median (a tap that missed a beat, a double tap). With no spread at all
// (every error equal) nothing is dropped. Errors that are not finite are dropped; fewer than
// kMinCalibrationTaps finite errors give no offset.
#pragma once

#include <optional>
#include <span>
#include <vector>

struct CalibrationResult {
  double offset = 0;       // seconds: the median of the kept errors
  std::vector<bool> kept;  // per error, in order: false for a dropped outlier
  int dropped = 0;
};

inline constexpr int kMinCalibrationTaps = 16;

std::optional<CalibrationResult> calibrate(std::span<const double> errors);

// The error of a tap at `musicTime` against a click track whose beats fall at first + k * period.
double beatError(double musicTime, double first, double period);
