/*
 * Measures loudness with libebur128 and brings a mix to a target loudness without letting its true
 * peak pass a limit. Mastering alternates between a plain gain, a look-ahead limiter and a new
 * measurement, since limiting changes the loudness that the gain was chosen for. The same
 * measurement also runs on single sections of a score, each cut out as audio of its own. The
 * results can then be formatted as JSON.
 */
#include "music/master.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace bc::music {

namespace {

// ebur128_destroy wants the address of the pointer so that it can null it. Here that is the local
// copy, which is all the unique_ptr needs.
struct StateDeleter {
  void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

// Converts an amplitude, so 0.5 gives about -6.02. Zero has no logarithm and is reported as -70 to
// keep the figure finite.
double toDb(double linear) {
  return linear > 0 ? 20 * std::log10(linear) : -70;
}

// Energy above 2 kHz over the whole band: a Butterworth high-pass (bilinear transform) on the
// mid signal.
double highBandDb(const StereoAudio& a) {
  // The tangent makes up for the frequency warping of the bilinear transform, so the cutoff falls
  // at 2000 Hz for the given sample rate.
  const double w = std::tan(std::numbers::pi * 2000.0 / a.sample_rate);
  const double q = std::numbers::sqrt2 / 2;
  const double norm = 1 / (1 + w / q + w * w);
  const double b0 = norm, b1 = -2 * norm, b2 = norm;
  const double a1 = 2 * (w * w - 1) * norm, a2 = (1 - w / q + w * w) * norm;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, high = 0, all = 0;
  for (std::size_t i = 0; i < a.frames(); ++i) {
    const double x = 0.5 * (a.left[i] + a.right[i]);
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must be moved first: x2 takes x1 before x1 is overwritten, and likewise for
    // y.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    high += y * y;
    all += x * x;
  }
  // These are energies, so the factor is 10, not 20. A tenth of the energy above the cutoff gives
  // -10, and silence gives -70.
  return all > 0 && high > 0 ? 10 * std::log10(high / all) : -70;
}

void scale(StereoAudio& a, double gain) {
  const auto g = static_cast<float>(gain);
  for (float& s : a.left) s *= g;
  for (float& s : a.right) s *= g;
}

// Look-ahead limiter: each sample's needed gain, spread by a sliding minimum over +-L and a
// moving average over L (both of which keep every sample at or under the ceiling), then an
// exponential release back towards unity.
void limit(StereoAudio& a, double ceiling) {
  const std::size_t n = a.frames();
  const int rate = a.sample_rate;
  // 3 ms, which is 144 samples at 48 kHz.
  const auto look = static_cast<std::size_t>(0.003 * rate);
  std::vector<float> need(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double peak = std::max(std::abs(a.left[i]), std::abs(a.right[i]));
    // The highest gain that keeps this frame under the ceiling. Both channels share it, so
    // limiting does not shift the stereo image. With a ceiling of 0.8, a peak of 1.0 needs 0.8.
    need[i] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.0f;
  }
  std::vector<float> low(n);
  std::deque<std::size_t> window;  // indices of increasing need
  for (std::size_t i = 0, next = 0; i < n; ++i) {
    // n - 1 cannot wrap around, because the loop body does not run for empty audio.
    const std::size_t until = std::min(n - 1, i + look);
    for (; next <= until; ++next) {
      while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
      // Older entries that need no less gain reduction than this one have been kept; the rest were
      // dropped, since this index outlasts them and is at least as strict. Each index enters once,
      // so the pass takes linear time.
      window.push_back(next);
    }
    while (window.front() + look < i) window.pop_front();
    // The front is now the smallest need within look samples on either side. The deque cannot be
    // empty, because the last index pushed is i or later.
    low[i] = need[window.front()];
  }
  // Running sums give each average below from one subtraction, whatever the window length.
  std::vector<double> prefix(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + low[i];
  const double release = 1 - std::exp(-1.0 / (0.120 * rate));
  double g = 1;
  const std::size_t half = look / 2;
  for (std::size_t i = 0; i < n; ++i) {
    // The window reaches half the look-ahead each way, 72 samples at 48 kHz, and shrinks at the
    // ends. As that is less than the reach of the minimum, every value averaged already allows for
    // the peak at i, so the average cannot exceed what i needs.
    const std::size_t from = i >= half ? i - half : 0, to = std::min(n, i + half + 1);
    const double smooth = (prefix[to] - prefix[from]) / static_cast<double>(to - from);
    // Gain drops at once with the smoothed curve but climbs back with a time constant of 120 ms.
    // Taking the minimum keeps the release from rising above the curve.
    g = std::min(smooth, g + (1 - g) * release);
    a.left[i] *= static_cast<float>(g);
    a.right[i] *= static_cast<float>(g);
  }
}

}  // namespace

Loudness measure(const StereoAudio& audio) {
  std::unique_ptr<ebur128_state, StateDeleter> st(
      ebur128_init(2, static_cast<unsigned long>(audio.sample_rate),
                   EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
  if (!st) throw std::runtime_error("cannot start the loudness meter");
  std::vector<float> block;
  constexpr std::size_t kBlock = 48000;
  for (std::size_t at = 0; at < audio.frames(); at += kBlock) {
    const std::size_t count = std::min(kBlock, audio.frames() - at);
    // The meter expects interleaved samples, left then right. Feeding it in blocks avoids a second
    // full-length copy of the audio.
    block.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
      block[2 * i] = audio.left[at + i];
      block[2 * i + 1] = audio.right[at + i];
    }
    ebur128_add_frames_float(st.get(), block.data(), count);
  }
  Loudness l;
  ebur128_loudness_global(st.get(), &l.integratedLufs);
  ebur128_loudness_range(st.get(), &l.rangeLu);
  double peakL = 0, peakR = 0;
  ebur128_true_peak(st.get(), 0, &peakL);
  ebur128_true_peak(st.get(), 1, &peakR);
  l.truePeakDbtp = toDb(std::max(peakL, peakR));
  l.highBandDb = highBandDb(audio);
  return l;
}

Loudness master(StereoAudio& audio, const MasterTarget& target) {
  Loudness now = measure(audio);
  // Silence has no finite loudness, and the gain computed from it would be meaningless or
  // enormous, so the audio is left untouched.
  if (!std::isfinite(now.integratedLufs) || now.integratedLufs < -69) return now;  // silence
  double ceiling = std::pow(10.0, target.truePeakDbtp / 20);
  for (int pass = 0; pass < 6; ++pass) {
    // Audio at -20 LUFS with a target of -14 needs 6 dB, a factor of about 2. Later passes apply
    // only the remaining difference to audio that is already limited.
    scale(audio, std::pow(10.0, (target.lufs - now.integratedLufs) / 20));
    limit(audio, ceiling);
    now = measure(audio);
    // Inter-sample peaks can sit above the sample ceiling: lower it by what they overshoot.
    if (now.truePeakDbtp > target.truePeakDbtp)
      ceiling *= std::pow(10.0, (target.truePeakDbtp - now.truePeakDbtp) / 20);
    // Both goals must hold to stop early. Otherwise the work ends after six passes, and the caller
    // can tell from the returned figures how close it came.
    if (std::abs(now.integratedLufs - target.lufs) < 0.2 && now.truePeakDbtp <= target.truePeakDbtp)
      break;
  }
  return now;
}

std::vector<SectionLoudness> measureSections(const StereoAudio& audio, const Score& score) {
  std::vector<SectionLoudness> out;
  for (const SectionMark& s : score.sections) {
    const double from = score.beat_seconds(s.start_beat);
    const double to = score.beat_seconds(s.start_beat + s.beats);
    // Times become frame numbers, so 2 s at 48 kHz is frame 96000. Both ends are capped at the
    // audio's length, so a section beyond it comes out shorter or empty.
    const auto first = std::min(audio.frames(), static_cast<std::size_t>(from * audio.sample_rate));
    const auto last = std::min(audio.frames(), static_cast<std::size_t>(to * audio.sample_rate));
    StereoAudio part;
    part.sample_rate = audio.sample_rate;
    part.left.assign(audio.left.begin() + static_cast<std::ptrdiff_t>(first),
                     audio.left.begin() + static_cast<std::ptrdiff_t>(last));
    part.right.assign(audio.right.begin() + static_cast<std::ptrdiff_t>(first),
                      audio.right.begin() + static_cast<std::ptrdiff_t>(last));
    // Each section gets a fresh meter, so its loudness does not depend on the sections around it.
    out.push_back({s.name, from, measure(part)});
  }
  return out;
}

std::string loudnessJson(const Loudness& l, const std::vector<SectionLoudness>& sections) {
  char text[512];
  std::snprintf(text, sizeof text,
                "{\n  \"integrated_lufs\": %.2f,\n  \"true_peak_dbtp\": %.2f,\n"
                "  \"loudness_range_lu\": %.2f,\n  \"high_band_db\": %.2f",
                l.integratedLufs, l.truePeakDbtp, l.rangeLu, l.highBandDb);
  // Copied into the string here because the sections below reuse the same buffer.
  std::string json = text;
  if (!sections.empty()) {
    json += ",\n  \"sections\": [";
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const SectionLoudness& s = sections[i];
      // The comma goes in front of each entry except the first, so none trails after the last.
      std::snprintf(text, sizeof text,
                    "%s\n    {\"name\": \"%s\", \"start_s\": %.2f, \"lufs\": %.2f, "
                    "\"high_band_db\": %.2f}",
                    i ? "," : "", s.name.c_str(), s.startSeconds, s.loudness.integratedLufs,
                    s.loudness.highBandDb);
      json += text;
    }
    json += "\n  ]";
  }
  return json + "\n}\n";
}

}  // namespace bc::music
