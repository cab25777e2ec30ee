// The music clock.
//
// BM_MusicClockRead: one Mixer::position() read of a playing voice under a real-time device's
// timed mix (the interpolation a frame's RunClock tick does), and BM_RunClockTick: the whole
// tick, with the tap-time conversion a frame with a tap adds.
//
// BM_ClockErrorOverARun/<jitter us>: 60 s of a run on a simulated timeline. A device hands out
// 256-frame buffers in real time, each callback early or late by up to the argument (in
// microseconds, uniformly), frames take random times between 4 and 40 ms, and at every frame the
// run's time is the music position as RunClock reads it. Counters: worst_ms, the worst gap
// between the run's time and what the listener hears at that moment (the samples played minus the
// device's buffer), and frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/audio/run_clock.h"

namespace {

using Clock = bc::Mixer::Clock;
constexpr int kBuffer = 256;
constexpr double kRate = bc::Mixer::kSampleRate;

std::shared_ptr<const bc::AudioClip> silence(double seconds) {
  return bc::AudioClip::fromSamples(
      std::vector<float>(static_cast<size_t>(seconds * kRate) * 2, 0.0f), 2);
}

// A mixer playing 5 s of silence, four device buffers in.
struct PlayingMixer {
  bc::Mixer mixer;
  bc::Mixer::VoiceId voice;
  PlayingMixer() {
    mixer.setOutputLatency(kBuffer / kRate);
    voice = mixer.createVoice();
    mixer.setClip(voice, silence(5));
    mixer.play(voice);
    std::vector<float> out(kBuffer * 2);
    for (int i = 0; i < 4; ++i) mixer.mix(out.data(), kBuffer, Clock::now());
  }
};

void BM_MusicClockRead(benchmark::State& state) {
  PlayingMixer m;
  for (auto _ : state) benchmark::DoNotOptimize(m.mixer.position(m.voice));
}
BENCHMARK(BM_MusicClockRead);

void BM_RunClockTick(benchmark::State& state) {
  PlayingMixer m;
  bc::RunClock clock(&m.mixer);
  clock.follow(m.voice);
  double now = 0;
  for (auto _ : state) {
    now += 1.0 / 60;
    benchmark::DoNotOptimize(clock.tick(1.0 / 60, now));
    benchmark::DoNotOptimize(clock.timeOf(now - 0.004));
  }
}
BENCHMARK(BM_RunClockTick);

void BM_ClockErrorOverARun(benchmark::State& state) {
  const double latency = kBuffer / kRate;
  double worst = 0;
  int frames = 0;
  for (auto _ : state) {
    bc::Mixer mixer;
    mixer.setOutputLatency(latency);
    const auto voice = mixer.createVoice();
    mixer.setClip(voice, silence(65));
    std::vector<float> out(kBuffer * 2);
    std::mt19937 random(12);
    std::uniform_real_distribution<double> frameTime(0.004, 0.040);
    const double jitter = static_cast<double>(state.range(0)) * 1e-6;
    std::uniform_real_distribution<double> callbackJitter(-jitter, jitter);
    // The simulated timeline: seconds since an origin on the mixer's clock.
    const Clock::time_point origin = Clock::now();
    auto at = [&](double s) {
      return origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    mixer.play(voice);
    long handed = 0;  // frames handed to the device
    double nextCallback = 0;
    double t = 0;
    worst = 0;
    frames = 0;
    while (t < 60) {
      t += frameTime(random);
      // Every buffer whose callback falls before this frame: the device drains one buffer per
      // kBuffer / kRate seconds, each callback a little off its ideal moment.
      while (nextCallback <= t) {
        const double ideal = static_cast<double>(handed) / kRate;
        mixer.mix(out.data(), kBuffer, at(std::max(ideal + callbackJitter(random), 0.0)));
        handed += kBuffer;
        nextCallback = static_cast<double>(handed) / kRate;
      }
      // What the run reads at this frame, as RunClock::tick does, against what is heard now:
      // the samples the device has played by t, less its buffer.
      const double runTime = mixer.positionAt(voice, at(t));
      const double heard = std::max(0.0, t - latency);
      worst = std::max(worst, std::abs(runTime - heard));
      ++frames;
    }
    benchmark::DoNotOptimize(worst);
  }
  state.counters["worst_ms"] = worst * 1000;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ClockErrorOverARun)
    ->Arg(0)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
