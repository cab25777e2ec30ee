// The timed music clock against what a listener hears, on a simulated timeline: a device drains
// 256-frame buffers at its own rate while its callback wakes early or late, and a frame loop reads
// the position at random moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"

namespace bc {
namespace {

using Clock = Mixer::Clock;
constexpr int kBuffer = 256;
constexpr double kLatency = kBuffer;  // frames: one granted buffer

struct Device {
  double jitterMs = 0;           // each callback early or late by up to this, uniformly
  double rate = 48000;           // frames per second the device drains
  double rateAfterStep = 48000;  // from halfway on
  double stallAt = -1;           // seconds; the device hands nothing out for kStall from then
};

struct Result {
  double worstMs = 0;    // over the whole run
  double settledMs = 0;  // from 0.5 s after the start or the step, 0.1 s after the stall
  double backwards = 0;  // frames the position ever moved back between reads
};

constexpr double kSeconds = 20;
constexpr double kStall = 0.1;

Result simulate(const Device& run) {
  Mixer mixer;
  mixer.setOutputLatency(kLatency / Mixer::kSampleRate);
  const Mixer::VoiceId voice = mixer.createVoice();
  mixer.setClip(voice,
                AudioClip::fromSamples(
                    std::vector<float>(static_cast<std::size_t>(kSeconds + 2) * 50000, 0.0f), 1));
  const Clock::time_point origin = Clock::now();
  const auto at = [&](double s) {
    return origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  const double step = kSeconds / 2;
  // Frames the device has drained by t, and when it has drained `frames`.
  const auto drained = [&](double t) {
    return t < step ? t * run.rate : step * run.rate + (t - step) * run.rateAfterStep;
  };
  const auto timeOf = [&](double frames) {
    return frames < step * run.rate ? frames / run.rate
                                    : step + (frames - step * run.rate) / run.rateAfterStep;
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> frameTime(0.004, 0.040);
  std::uniform_real_distribution<double> jitter(-run.jitterMs * 1e-3, run.jitterMs * 1e-3);
  std::vector<float> out(kBuffer * 2);
  mixer.play(voice);
  Result r;
  double handed = 0;
  double stalled = 0;  // seconds the device has been stalled so far
  double last = 0;
  const double settleFrom = run.stallAt >= 0                ? run.stallAt + kStall + 0.1
                            : run.rateAfterStep != run.rate ? step + 0.5
                                                            : 0.5;
  for (double t = 0; t < kSeconds; t += frameTime(random)) {
    for (;;) {
      double due = timeOf(handed) + stalled;
      if (run.stallAt >= 0 && stalled == 0 && due >= run.stallAt) {
        stalled = kStall;  // the device plays out and then waits; what was lost stays lost
        due += kStall;
      }
      if (due > t) break;
      mixer.mix(out.data(), kBuffer, at(std::max(0.0, due + jitter(random))));
      handed += kBuffer;
    }
    const double position = mixer.positionAt(voice, at(t)) * Mixer::kSampleRate;
    r.backwards = std::max(r.backwards, last - position);
    last = position;
    const double heard = std::max(0.0, std::min(drained(t - stalled), handed) - kLatency);
    const double errorMs = std::abs(position - heard) / run.rate * 1000;
    // While stalled the listener hears the buffer out and then nothing; the clock holds.
    if (run.stallAt >= 0 && t >= run.stallAt && t < run.stallAt + kStall + 0.05) continue;
    r.worstMs = std::max(r.worstMs, errorMs);
    if (t >= settleFrom) r.settledMs = std::max(r.settledMs, errorMs);
  }
  return r;
}

TEST(MusicClock, CallbackJitterStaysOutOfThePosition) {
  struct Case {
    const char* name;
    Device run;
    double worstMs;    // bound over the run
    double settledMs;  // bound once settled
  };
  const Case cases[] = {
      {"no jitter", {0.0}, 0.01, 0.01},
      {"jitter 0.25 ms", {0.25}, 0.2, 0.15},
      {"jitter 1 ms", {1.0}, 0.6, 0.5},
      {"jitter 2 ms", {2.0}, 1.2, 1.0},
      {"a device 3 % fast", {0.25, 49500, 49500}, 0.6, 0.2},
      {"the device rate steps 1 %", {0.25, 48000, 48480}, 0.8, 0.2},
      {"the device stalls 100 ms", {0.25, 48000, 48000, 7.3}, 0.3, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = simulate(c.run);
    EXPECT_LT(r.worstMs, c.worstMs);
    EXPECT_LT(r.settledMs, c.settledMs);
    EXPECT_EQ(r.backwards, 0.0) << "the position went back";
  }
}

}  // namespace
}  // namespace bc
