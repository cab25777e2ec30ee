// Private to the audio module: the window, FFT plan and scratch behind Mixer::spectrum().
//
// Everything is allocated in the constructor; analyse() allocates nothing. Not thread-safe: the
// mixer serialises callers.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace bc {

class SpectrumAnalyser {
 public:
  static constexpr std::size_t kWindow = 1024;
  static constexpr std::size_t kBins = kWindow / 2;

  SpectrumAnalyser();
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  // The kWindow samples that end at the listener, oldest first.
  void analyse(std::span<const float> samples, float gain, std::span<float, kBins> out);

 private:
  struct Fft;  // the kissfft plan and its output, kept out of this header

  std::unique_ptr<Fft> fft_;
  std::vector<float> window_;
  float windowSum_ = 0;
  std::vector<float> input_;
};

}  // namespace bc
