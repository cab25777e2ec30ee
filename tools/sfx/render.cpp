/*
 * Mixes the tones of a recipe into one stereo buffer and scales the sum to the requested peak.
 * Each tone runs through oscillator, low-pass, high-pass, envelope and pan, sample by sample, and
 * is added to what earlier tones left there. Scaling has to wait until all tones are in, because
 * overlaps decide the peak.
 */
#include "sfx/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace bc::sfx {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kFadeSeconds = 0.003;

// Expects phase in [0, 1). The triangle rises from -1 at phase 0 to 1 at 0.5 and falls back.
double oscillator(Wave wave, double phase, std::uint32_t& noise) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      return 1 - 4 * std::abs(phase - 0.5);
    case Wave::Square:
      return phase < 0.5 ? 0.7 : -0.7;  // a square sounds twice as loud as a sine of one peak
    case Wave::Saw:
      return 0.7 * (2 * phase - 1);
    case Wave::Noise:
      // Unsigned overflow wraps, which the generator relies on. The upper 24 bits divided by 2^23,
      // less 1, land in [-1, 1).
      noise = noise * 1664525u + 1013904223u;
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1;
  }
  return 0;
}

double onePole(double corner, int sampleRate) {
  return 1 - std::exp(-kTwoPi * corner / sampleRate);
}

}  // namespace

music::StereoAudio render(const Recipe& recipe, int sampleRate) {
  music::StereoAudio out;
  out.sample_rate = sampleRate;
  const auto frames = static_cast<std::size_t>(std::ceil(recipe.seconds() * sampleRate));
  out.left.assign(frames, 0.0f);
  out.right.assign(frames, 0.0f);
  // One generator state runs through all the tones, so reordering noise tones changes their
  // samples.
  std::uint32_t noise = 0x2545F491u;
  for (const Tone& t : recipe.tones) {
    const auto first = static_cast<std::size_t>(std::llround(t.start * sampleRate));
    const auto count = static_cast<std::size_t>(std::llround(t.length * sampleRate));
    // A factor of 1 makes the low-pass copy its input, and 0 keeps the high-pass follower at zero,
    // so disabled filters need no branch in the loop.
    const double lowA = t.lowpass > 0 ? onePole(t.lowpass, sampleRate) : 1;
    const double highA = t.highpass > 0 ? onePole(t.highpass, sampleRate) : 0;
    // Equal-power pan.
    const double angle = (t.pan + 1) * std::numbers::pi / 4;
    // The factor sqrt(2) gives a centred tone a gain of 1 on both sides; at pan -1 the left gain
    // is about 1.41 and the right 0.
    const double gainL = std::cos(angle) * std::numbers::sqrt2;
    const double gainR = std::sin(angle) * std::numbers::sqrt2;
    double phase = 0, low = 0, slow = 0;
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
      const double time = static_cast<double>(i) / sampleRate;
      const double along = time / t.length;
      // Equal times cover equal musical intervals: 440 to 880 Hz passes about 622 Hz halfway.
      const double hz = t.pitch * std::pow(t.pitchEnd / t.pitch, along);
      double s = oscillator(t.wave, phase, noise);
      phase += hz / sampleRate;
      phase -= std::floor(phase);
      low += (s - low) * lowA;
      s = low;
      slow += (s - slow) * highA;  // the high-pass keeps what the slow follower misses
      s -= slow;
      double env = t.attack > 0 ? std::min(1.0, time / t.attack) : 1.0;
      if (t.decay > 0) env *= std::exp(-time / t.decay);
      env *= std::min(1.0, (t.length - time) / kFadeSeconds);
      const double v = s * env * t.volume;
      out.left[first + i] += static_cast<float>(v * gainL);
      out.right[first + i] += static_cast<float>(v * gainR);
    }
  }
  const float peak = out.peak();
  // A silent mix would otherwise divide by zero.
  if (peak > 0) {
    const auto scale = static_cast<float>(std::pow(10.0, recipe.peakDb / 20) / peak);
    for (float& s : out.left) s *= scale;
    for (float& s : out.right) s *= scale;
  }
  return out;
}

}  // namespace bc::sfx
