// The two devices without a sound card: simulated (frame dt) and silent (wall clock).
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace bc {

namespace {

// Pulls whole frames out of the mixer into a scratch buffer, carrying the fraction of a frame.
class FrameSink {
 public:
  explicit FrameSink(Mixer& mixer)
      : mixer_(mixer), scratch_(static_cast<std::size_t>(kChunk) * Mixer::kChannels) {}

  void consume(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    pending_ += seconds * Mixer::kSampleRate;
    auto frames = std::llround(pending_);
    pending_ -= static_cast<double>(frames);
    while (frames > 0) {
      const int n = frames < kChunk ? static_cast<int>(frames) : kChunk;
      mixer_.mix(scratch_.data(), n);
      frames -= n;
    }
  }

 private:
  static constexpr int kChunk = 1024;

  Mixer& mixer_;
  std::vector<float> scratch_;
  double pending_ = 0.0;
};

class SimulatedAudioDevice final : public AudioDevice {
 public:
  explicit SimulatedAudioDevice(Mixer& mixer) : sink_(mixer) {}
  void pump(double frameSeconds) override { sink_.consume(frameSeconds); }
  bool realtime() const override { return false; }
  std::string describe() const override { return "simulated (headless)"; }

 private:
  FrameSink sink_;
};

class SilentAudioDevice final : public AudioDevice {
 public:
  explicit SilentAudioDevice(Mixer& mixer) : sink_(mixer), last_(Clock::now()) {}

  void pump(double) override {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    sink_.consume(elapsed < kMaxCatchUp ? elapsed : kMaxCatchUp);
  }
  bool realtime() const override { return true; }
  std::string describe() const override { return "silent (no sound card)"; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr double kMaxCatchUp = 1.0;  // seconds

  FrameSink sink_;
  Clock::time_point last_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSimulatedAudioDevice(Mixer& mixer) {
  return std::make_unique<SimulatedAudioDevice>(mixer);
}

std::unique_ptr<AudioDevice> makeSilentAudioDevice(Mixer& mixer) {
  return std::make_unique<SilentAudioDevice>(mixer);
}

}  // namespace bc
