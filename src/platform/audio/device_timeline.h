// DeviceTimeline: how many frames a real-time device has drained at a given moment, smoothed.
//
// A device callback stamps each buffer when it runs, but the callback thread wakes a little early
// or late (a millisecond is common), while the device drains at a steady rate. Taking every stamp
// as truth puts that wake-up jitter straight into the music clock. Instead the stamps of the last
// kWindow buffers are fitted with a straight line (time against the device frame each buffer
// starts at, least squares), and a read is that line at the moment asked for. The slope is pulled
// towards the last known rate while only a few stamps exist, so a fresh timeline starts from the
// first stamp at that rate and settles as stamps arrive.
//
// Reads never go backwards (a read below an earlier one returns the earlier one) and never pass
// the end of the handed frames plus `lead` (what the listener may be behind the handed samples),
// so a device that stalls holds the clock. A stamp far off the line (a stalled or restarted
// device) or a restart() begins a new fit from that stamp alone.
//
// Not thread-safe: the mixer calls it under its mutex.
#pragma once

#include <array>
#include <cstdint>

namespace bc {

class DeviceTimeline {
 public:
  static constexpr int kWindow = 128;    // buffers in the fit (0.68 s of 256-frame buffers)
  static constexpr int kDriftKeep = 16;  // buffers kept when the device's rate changes

  explicit DeviceTimeline(double nominalRate) : rate_(nominalRate), nominalRate_(nominalRate) {}

  // Forgets the fit and the read floor: the next buffer starts a new timeline.
  void restart();

  // A buffer of `frames` went to the device at `seconds` (any steady time base).
  void add(double seconds, int frames);

  // Frames drained at `seconds`, counted from the start of the buffer last added (negative before
  // it), within [floor, frames handed + lead]. Raises the floor to the result.
  double sinceLastBuffer(double seconds, double lead) const;

  bool empty() const { return count_ == 0; }
  double rate() const { return rate_; }  // frames per second, as fitted

 private:
  struct Stamp {
    double seconds = 0;
    std::int64_t frame = 0;  // device frame the buffer starts at
  };

  bool driftDetected(double off);
  void fit();
  double lineAt(std::int64_t frame) const {
    return intercept_ + slope_ * static_cast<double>(frame - base_);
  }

  std::array<Stamp, kWindow> stamps_{};
  int next_ = 0;                // ring position of the next stamp
  int count_ = 0;               // stamps in the fit
  std::int64_t handed_ = 0;     // device frames handed in total (this timeline)
  std::int64_t lastStart_ = 0;  // device frame the last buffer starts at
  int lastFrames_ = 0;
  std::int64_t base_ = 0;  // frame the fit is centred on
  double intercept_ = 0;   // seconds at base_
  double slope_ = 0;       // seconds per frame
  double priorSlope_ = 0;  // the slope when this fit began, which few stamps lean on
  double rate_;            // 1 / slope_, clamped
  double nominalRate_;
  double offVariance_ = 0;  // running mean square of new stamps' offsets from the line
  double driftUp_ = 0;      // CUSUMs of those offsets, late and early
  double driftDown_ = 0;
  mutable double floor_ = 0;  // device frame of the last read
  mutable bool floorSet_ = false;
};

}  // namespace bc
