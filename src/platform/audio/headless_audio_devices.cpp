// The two devices without a sound card: simulated (frame dt) and silent (wall clock).
#include <chrono>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace bc {

namespace {

// Moves the mixer on by whole frames, carrying the fraction of a frame. Nobody hears these
// devices, so nothing is mixed; chunks of a real device's size keep the voices' end-of-clip steps
// where mixing would put them.
class FrameSink {
 public:
  explicit FrameSink(Mixer& mixer) : mixer_(mixer) {}

  void consume(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    pending_ += seconds * Mixer::kSampleRate;
    auto frames = std::llround(pending_);
    pending_ -= static_cast<double>(frames);
    const auto moved = static_cast<std::int64_t>(frames);
    while (frames > 0) {
      const int n = frames < kChunk ? static_cast<int>(frames) : kChunk;
      mixer_.advance(n);
      frames -= n;
    }
    // This frame's spectrum, computed while the frame runs, or the next one's when it is in hand.
    mixer_.prepareSpectra(moved);
  }

 private:
  static constexpr int kChunk = 1024;

  Mixer& mixer_;
  double pending_ = 0.0;
};

class SimulatedAudioDevice final : public AudioDevice {
 public:
  // Its frames come far faster than real time: the music is decoded seconds ahead.
  explicit SimulatedAudioDevice(Mixer& mixer) : sink_(mixer) { mixer.setStreamAhead(kStreamAhead); }
  void pump(double frameSeconds) override { sink_.consume(frameSeconds); }
  bool realtime() const override { return false; }
  std::string describe() const override { return "simulated (headless)"; }

 private:
  static constexpr double kStreamAhead = 8.0;  // seconds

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
