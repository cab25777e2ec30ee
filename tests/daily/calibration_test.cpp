// The calibration offset: the median tap error once wild taps are dropped, against scripted tap
// times on a 110 bpm click track with a known bias.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "daily/Calibration.h"

namespace {

constexpr double kPeriod = 60.0 / 110;
constexpr double kFirst = 0.5;

// Errors read back through beatError from absolute tap times, the way the page takes them.
std::vector<double> errorsOf(double bias, const std::vector<double>& jitter,
                             const std::vector<std::pair<int, double>>& wild) {
  std::vector<double> errors;
  for (size_t k = 0; k < jitter.size(); ++k) {
    double t = kFirst + static_cast<double>(k) * kPeriod + bias + jitter[k];
    for (const auto& [at, extra] : wild)
      if (static_cast<size_t>(at) == k) t += extra;
    errors.push_back(beatError(t, kFirst, kPeriod));
  }
  return errors;
}

// Up to 5 ms either way; taps 0 and 9 carry none, so the wild ones there leave it balanced.
const std::vector<double> kJitter = {0, 0.003, -0.003, 0.002, -0.002, 0.004, -0.004, 0.001, -0.001,
                                     0, 0.005, -0.005, 0.002, -0.002, 0.003, -0.003, 0.001, -0.001};

struct Case {
  const char* name;
  double bias;
  std::vector<std::pair<int, double>> wild;  // tap index, seconds added
  int dropped;
};

TEST(Calibration, MedianOfTheKeptErrorsMatchesTheBias) {
  const std::vector<Case> cases = {
      {"late bias, two wild taps", 0.037, {{0, 0.19}, {9, -0.21}}, 2},
      {"early bias, two wild taps", -0.052, {{0, 0.22}, {9, 0.18}}, 2},
      {"late bias, clean", 0.037, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = calibrate(errorsOf(c.bias, kJitter, c.wild));
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->offset * 1000, c.bias * 1000, 1.0);
    EXPECT_EQ(r->dropped, c.dropped);
    for (const auto& [at, extra] : c.wild) EXPECT_FALSE(r->kept[static_cast<size_t>(at)]) << at;
  }
}

TEST(Calibration, WildTapsWouldPullAPlainMean) {
  // The fixture is only a test of outlier handling if the wild taps move the mean off the bias.
  const auto errors = errorsOf(0.037, kJitter, {{0, 0.19}, {9, 0.21}});
  double mean = 0;
  for (const double e : errors) mean += e;
  mean /= static_cast<double>(errors.size());
  EXPECT_GT(std::abs(mean - 0.037) * 1000, 5.0);
  const auto r = calibrate(errors);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->offset * 1000, 37.0, 1.0);
}

TEST(Calibration, RefusesTooFewTapsAndIgnoresBrokenOnes) {
  std::vector<double> errors(kMinCalibrationTaps - 1, 0.02);
  EXPECT_FALSE(calibrate(errors));
  // A non-finite error neither counts toward the minimum nor reaches the median.
  errors.push_back(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(calibrate(errors));
  errors.push_back(0.02);
  const auto r = calibrate(errors);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->offset, 0.02);
  EXPECT_EQ(r->dropped, 1);
  EXPECT_FALSE(r->kept[kMinCalibrationTaps - 1]);
}

TEST(Calibration, EqualErrorsKeepEveryTap) {
  const std::vector<double> errors(kMinCalibrationTaps, -0.011);
  const auto r = calibrate(errors);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dropped, 0);
  EXPECT_DOUBLE_EQ(r->offset, -0.011);
}

TEST(Calibration, BeatErrorIsSignedAgainstTheNearestBeat) {
  EXPECT_NEAR(beatError(kFirst + 4 * kPeriod + 0.03, kFirst, kPeriod), 0.03, 1e-9);
  EXPECT_NEAR(beatError(kFirst + 4 * kPeriod - 0.03, kFirst, kPeriod), -0.03, 1e-9);
  EXPECT_EQ(beatError(1.0, kFirst, 0), 0);
}

}  // namespace
