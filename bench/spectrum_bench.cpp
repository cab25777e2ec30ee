// BM_Spectrum/<streamed>: one Mixer::spectrum() read of a playing music voice that moved on by a
// 60 Hz frame since the last read, as a stage's spectrum bars read it; 0 = the clip decoded whole,
// 1 = streamed (its decoding done between reads, untimed, as the decoder thread does).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"

namespace {

void BM_Spectrum(benchmark::State& state) {
  const bool streamed = state.range(0) != 0;
  std::string error;
  const auto clip = bc::AudioClip::load(
      std::filesystem::path(BC_GENERATED_DIR) / "music" / "stage4.ogg", error,
      streamed ? bc::AudioClip::Decoding::Stream : bc::AudioClip::Decoding::Whole);
  if (!clip) {
    state.SkipWithError(error.c_str());
    return;
  }
  bc::Mixer mixer;
  const auto device = bc::makeSimulatedAudioDevice(mixer);
  const auto voice = mixer.createVoice();
  mixer.setClip(voice, clip);
  mixer.setLoop(voice, true);
  mixer.play(voice);
  std::array<float, bc::Mixer::kSpectrumBins> out{};
  for (auto _ : state) {
    state.PauseTiming();
    device->pump(1.0 / 60);
    mixer.decodeAhead(0.5);
    state.ResumeTiming();
    mixer.spectrum(voice, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Spectrum)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// BM_SpectrumAnalysis: the window, FFT and magnitudes alone: reads at one position, the volume
// stepping through more values than the mixer keeps results for, so every read analyses again.
void BM_SpectrumAnalysis(benchmark::State& state) {
  std::vector<float> samples(48000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>((i * 7919) % 2000) / 1000.0f - 1.0f;
  bc::Mixer mixer;
  const auto device = bc::makeSimulatedAudioDevice(mixer);
  const auto voice = mixer.createVoice();
  mixer.setClip(voice, bc::AudioClip::fromSamples(std::move(samples), 1));
  mixer.play(voice);
  device->pump(0.5);
  std::array<float, bc::Mixer::kSpectrumBins> out{};
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 1024;
    mixer.setVolume(voice, 0.5f + static_cast<float>(step) / 2048.0f);
    mixer.spectrum(voice, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SpectrumAnalysis)->Unit(benchmark::kMicrosecond);

}  // namespace
