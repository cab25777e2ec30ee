// Practice speed: a clip stretched to 50 or 75 % keeps its pitch, and its beats come out where
// the mixer's position (the music clock, in the source's seconds) says they are, for a decoded
// clip and a streamed one, from the start and after a cue.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/mixer.h"

namespace bc {
namespace {

using Decoding = AudioClip::Decoding;

std::shared_ptr<const AudioClip> clipOf(const std::vector<float>& mono, Decoding how) {
  std::string error;
  auto clip = AudioClip::decode(test::oggBytes(1, 48000, mono), "music.ogg", error, how);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

// A beat every `beat` seconds from `beat` on: a 1 kHz tone under a 40 ms Hann bell, whose
// energy centre is 20 ms after the beat. (A stretch smears a sound's edges, not its centre.)
constexpr double kBell = 0.04;
std::vector<float> beatTrack(double seconds, double beat) {
  std::vector<float> s(static_cast<size_t>(seconds * 48000), 0.0f);
  const auto n = static_cast<size_t>(kBell * 48000);
  for (double at = beat; at + 2 * kBell < seconds; at += beat) {
    const auto from = static_cast<size_t>(std::llround(at * 48000));
    for (size_t i = 0; i < n; ++i) {
      const double bell = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
      s[from + i] =
          static_cast<float>(0.8 * bell * std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    }
  }
  return s;
}

struct Case {
  double speed;
  Decoding how;
};
const Case kCases[] = {{0.5, Decoding::Whole}, {0.5, Decoding::Stream}, {0.75, Decoding::Stream}};

TEST(TimeStretch, KeepsThePitchOfASine) {
  constexpr int kBin = 20;  // 937.5 Hz, the centre of a spectrum bin
  const auto tone = test::sine(48000 * 3, 48000, {kBin * test::kBinHz}, 0.5f);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.speed);
    const auto clip = AudioClip::stretched(clipOf(tone, c.how), c.speed);
    ASSERT_EQ(clip->speed(), c.speed);
    EXPECT_NEAR(clip->length(), 3.0, 1e-3);  // the music's seconds
    EXPECT_NEAR(static_cast<double>(clip->frames()), 48000 * 3 / c.speed, 1);
    Mixer mixer;
    const auto v = mixer.createVoice();
    mixer.setClip(v, clip);
    mixer.play(v);
    std::vector<float> out(2 * 48000);
    mixer.decodeAhead(1.0);
    mixer.mix(out.data(), 48000);  // a second of output: half or three quarters of the music
    EXPECT_NEAR(mixer.position(v), c.speed, 1e-9);
    std::array<float, Mixer::kSpectrumBins> bins{};
    mixer.spectrum(v, bins);
    const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_LE(std::abs(peak - kBin), 1) << "peak in bin " << peak;
    EXPECT_GT(bins[static_cast<size_t>(peak)], 0.1f);
  }
}

TEST(TimeStretch, BeatsComeOutOnTheMusicClock) {
  constexpr double kBeat = 0.5, kCue = 1.25;
  const auto clicks = beatTrack(5.0, kBeat);
  static_assert(kBeat > 0.2 + 2 * kBell);  // a beat's window ends before the next one
  for (const Case& c : kCases) {
    for (const double cue : {0.0, kCue}) {
      SCOPED_TRACE(std::to_string(c.speed) + (c.how == Decoding::Stream ? " streamed" : "") +
                   " from " + std::to_string(cue));
      Mixer mixer;
      const auto v = mixer.createVoice();
      mixer.setClip(v, AudioClip::stretched(clipOf(clicks, c.how), c.speed));
      mixer.setPosition(v, cue);
      mixer.play(v);
      // The output, with the music time the mixer reports for each of its frames.
      std::vector<float> out(2 * 480), heard;
      std::vector<double> times;
      for (int block = 0; block < 1100 && mixer.isPlaying(v); ++block) {
        mixer.decodeAhead(0.1);
        const double at = mixer.position(v);
        mixer.mix(out.data(), 480);
        for (int i = 0; i < 480; ++i) {
          heard.push_back(out[static_cast<size_t>(2 * i)]);
          times.push_back(at + i / 48000.0 * c.speed);
        }
      }
      // Each beat's energy centre, in music seconds, over a window around where it belongs
      // (what the stretch smears before and after it counts on both sides).
      const int first = static_cast<int>(std::ceil(cue / kBeat - 1e-9));
      int checked = 0;
      for (int k = std::max(first, 1);; ++k) {
        const double centre = k * kBeat + kBell / 2;
        if (centre + 0.15 > times.back()) break;
        double sum = 0, weighted = 0;
        for (size_t j = 0; j < heard.size(); ++j) {
          if (std::abs(times[j] - centre) > 0.15) continue;
          const double e = static_cast<double>(heard[j]) * heard[j];
          sum += e;
          weighted += e * times[j];
        }
        ASSERT_GT(sum, 0) << "no beat at " << k * kBeat;
        // Within 2 ms of the beat as heard, i.e. of played (stretched) time.
        EXPECT_NEAR((weighted / sum - centre) / c.speed, 0.0, 0.002) << "beat at " << k * kBeat;
        ++checked;
      }
      EXPECT_GE(checked, 6);
    }
  }
}

}  // namespace
}  // namespace bc
