#include "platform/audio/spectrum_analyser.h"

#include <kissfft/kiss_fftr.h>  // Required for: kiss_fftr_alloc(), kiss_fftr()

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bc {

struct SpectrumAnalyser::Fft {
  struct PlanFree {
    void operator()(kiss_fftr_state* plan) const { kiss_fftr_free(plan); }
  };
  std::unique_ptr<kiss_fftr_state, PlanFree> plan{
      kiss_fftr_alloc(static_cast<int>(kWindow), 0, nullptr, nullptr)};
  std::vector<kiss_fft_cpx> output = std::vector<kiss_fft_cpx>(kBins + 1);
};

SpectrumAnalyser::SpectrumAnalyser()
    : fft_(std::make_unique<Fft>()), window_(kWindow), input_(kWindow) {
  // Blackman: side lobes near -58 dB, so a loud band does not smear into the quiet ones.
  constexpr double twoPi = 2 * std::numbers::pi;
  for (std::size_t n = 0; n < kWindow; ++n) {
    const double x = static_cast<double>(n) / (kWindow - 1);
    window_[n] =
        static_cast<float>(0.42 - 0.5 * std::cos(twoPi * x) + 0.08 * std::cos(2 * twoPi * x));
    windowSum_ += window_[n];
  }
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::analyse(std::span<const float> samples, float gain,
                               std::span<float, kBins> out) {
  if (!fft_->plan || samples.size() != kWindow) {  // no kissfft plan: silence rather than garbage
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  for (std::size_t n = 0; n < kWindow; ++n) input_[n] = samples[n] * gain * window_[n];
  kiss_fftr(fft_->plan.get(), input_.data(), fft_->output.data());
  const float scale = 1.0f / windowSum_;
  for (std::size_t i = 0; i < kBins; ++i) {
    // sqrtf of the squared magnitude: hypot's care for overflow is not needed at these levels.
    const float re = fft_->output[i].r, im = fft_->output[i].i;
    out[i] = std::sqrt(re * re + im * im) * scale;
  }
}

}  // namespace bc
