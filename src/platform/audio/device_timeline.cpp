#include "platform/audio/device_timeline.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {
// A stamp this many buffers off the line is a stall or a restart of the device, not jitter.
constexpr double kGapBuffers = 4;
// While the stamps span fewer buffers than this, the last known rate weighs in as much as they.
constexpr double kPriorBuffers = 6;
}  // namespace

void DeviceTimeline::restart() {
  count_ = 0;
  next_ = 0;
  handed_ = 0;
  lastStart_ = 0;
  lastFrames_ = 0;
  floor_ = 0;
  floorSet_ = false;
}

void DeviceTimeline::add(double seconds, int frames) {
  if (frames <= 0) return;
  if (count_ > 0) {
    const double off = seconds - lineAt(handed_);
    if (!(std::abs(off) <= kGapBuffers * frames * slope_)) {
      count_ = 0;
    } else if (driftDetected(off)) {
      count_ = std::min(count_, kDriftKeep);  // the older stamps describe the old rate
      priorSlope_ = slope_;
    }
  }
  if (count_ == 0) {
    priorSlope_ = 1.0 / rate_;
    offVariance_ = 0;
    driftDown_ = 0;
    driftUp_ = 0;
  }
  stamps_[static_cast<std::size_t>(next_)] = {seconds, handed_};
  next_ = (next_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
  lastStart_ = handed_;
  lastFrames_ = frames;
  handed_ += frames;
  fit();
}

// A change of the device's rate shows as stamps that keep landing on one side of the line, which
// jitter alone does not do for long: a two-sided CUSUM of the offsets in units of their running
// spread (at least kDriftFloor, so a jitter-free device is caught at once).
bool DeviceTimeline::driftDetected(double off) {
  constexpr double kAverage = 1.0 / 64;
  constexpr double kDriftFloor = 20e-6;  // seconds
  constexpr double kSlack = 0.5;         // spreads per stamp that jitter may add
  constexpr double kLimit = 12;          // spreads summed before the rate counts as changed
  const double z = off / (std::sqrt(offVariance_) + kDriftFloor);
  offVariance_ += (off * off - offVariance_) * (offVariance_ == 0 ? 1.0 : kAverage);
  driftUp_ = std::max(0.0, driftUp_ + z - kSlack);
  driftDown_ = std::max(0.0, driftDown_ - z - kSlack);
  if (driftUp_ < kLimit && driftDown_ < kLimit) return false;
  driftUp_ = 0;
  driftDown_ = 0;
  return true;
}

// Least squares of time against frame over the window, the slope held towards priorSlope_ by a
// weight worth kPriorBuffers evenly spaced stamps. Sums are taken about the newest stamp so they
// stay small whatever the clock's epoch.
void DeviceTimeline::fit() {
  const auto stamp = [this](int age) -> const Stamp& {
    return stamps_[static_cast<std::size_t>((next_ + kWindow - 1 - age) % kWindow)];
  };
  const double refSeconds = stamp(0).seconds;
  base_ = lastStart_;
  double mx = 0;
  double my = 0;
  for (int i = 0; i < count_; ++i) {
    const Stamp& s = stamp(i);
    mx += static_cast<double>(s.frame - base_);
    my += s.seconds - refSeconds;
  }
  mx /= count_;
  my /= count_;
  double sxx = 0;
  double sxy = 0;
  for (int i = 0; i < count_; ++i) {
    const Stamp& s = stamp(i);
    const double dx = static_cast<double>(s.frame - base_) - mx;
    sxx += dx * dx;
    sxy += dx * (s.seconds - refSeconds - my);
  }
  const double f = lastFrames_;
  const double prior = f * f * kPriorBuffers * (kPriorBuffers * kPriorBuffers - 1) / 12;
  double slope = (sxy + prior * priorSlope_) / (sxx + prior);
  const double lo = 1.0 / (2.0 * nominalRate_);
  const double hi = 2.0 / nominalRate_;
  slope = std::clamp(std::isfinite(slope) ? slope : 1.0 / nominalRate_, lo, hi);
  slope_ = slope;
  rate_ = 1.0 / slope;
  intercept_ = refSeconds + my - slope * mx;
}

double DeviceTimeline::sinceLastBuffer(double seconds, double lead) const {
  if (count_ == 0) return 0;
  double frame = static_cast<double>(base_) + (seconds - intercept_) / slope_;
  frame = std::min(frame, static_cast<double>(handed_) + std::max(0.0, lead));
  if (floorSet_) frame = std::max(frame, floor_);
  floor_ = frame;
  floorSet_ = true;
  return frame - static_cast<double>(lastStart_);
}

}  // namespace bc
