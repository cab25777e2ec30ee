// The spectrum analyser's bands, fall-off and normalisation, and the bars that follow them.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "decor/AudioVisable.h"
#include "decor/ParamCube.h"
#include "decor_test_support.h"
#include "platform/audio/audio_source.h"

namespace {

using decortest::near;

const auto& levels = AudioVisable::_audioBandBuffer;

// An analyser without an audio source keeps whatever its samples hold, so a test can feed it.
constexpr const char* kFedAnalyser = R"({"objects": [
    {"name": "Analyser", "components": [{"class": "AudioVisable"}]},
    {"name": "Bar", "scale": [2, 3, 4],
     "components": [{"class": "ParamCube", "band": 0, "startScale": 1, "scaleMultiplier": 10}]},
    {"name": "Quiet", "scale": [2, 3, 4],
     "components": [{"class": "ParamCube", "band": 5, "startScale": 1, "scaleMultiplier": 10}]},
    {"name": "Below", "scale": [2, 3, 4],
     "components": [{"class": "ParamCube", "band": 0, "startScale": -12, "scaleMultiplier": 10}]},
    {"name": "Stray", "scale": [2, 3, 4],
     "components": [{"class": "ParamCube", "band": 9, "startScale": 1, "scaleMultiplier": 10}]}]})";

struct SpectrumTest : decortest::DecorTest {
  AudioVisable& analyser() { return *t.obj("/Analyser").get<AudioVisable>(); }
  void silence() { analyser().samples.fill(0); }
};

// One loud bin shows which band it belongs to, and the band's raw level (recovered from the first
// fall step, level = (peak - 0.005) / peak) shows the division by the running bin count.
TEST_F(SpectrumTest, EachBinFeedsItsBandDividedByTheRunningCount) {
  struct Case {
    int bin;
    int band;
    int runningCount;
  } cases[] = {{0, 0, 2},     {1, 0, 2},     {2, 1, 6},     {5, 1, 6},
               {6, 2, 14},    {13, 2, 14},   {14, 3, 30},   {29, 3, 30},
               {30, 4, 62},   {61, 4, 62},   {62, 5, 126},  {125, 5, 126},
               {126, 6, 254}, {253, 6, 254}, {254, 7, 512}, {511, 7, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bin " + std::to_string(c.bin));
    t.load(kFedAnalyser);
    // Raw level = a × (bin + 1) / running count × 10 = 0.02.
    const float a = 0.02f * static_cast<float>(c.runningCount) / (10.0f * (c.bin + 1));
    analyser().samples[static_cast<size_t>(c.bin)] = a;
    t.frames(1);
    for (int b = 0; b < 8; ++b) {
      if (b == c.band)
        EXPECT_FLOAT_EQ(levels[static_cast<size_t>(b)], 1.0f);
      else
        EXPECT_TRUE(std::isnan(levels[static_cast<size_t>(b)])) << "band " << b << " heard nothing";
    }
    silence();
    t.frames(1);
    EXPECT_NEAR(levels[static_cast<size_t>(c.band)], (0.02f - 0.005f) / 0.02f, 1e-4f);
  }
}

// The bands' sums are computed two at a time; each must still equal, bit for bit, the sum of its
// bins added one after another, whatever the spectrum looks like.
TEST(SpectrumBands, EqualThePlainSumInBinOrderExactly) {
  const auto plain = [](const std::array<float, 512>& bins) {
    std::array<float, 8> bands{};
    int count = 0;
    for (int i = 0; i < 8; ++i) {
      const int n = (1 << (i + 1)) + (i == 7 ? 2 : 0);
      float average = 0;
      for (int j = 0; j < n; ++j, ++count)
        average += bins[static_cast<size_t>(count)] * static_cast<float>(count + 1);
      average /= static_cast<float>(count);
      bands[static_cast<size_t>(i)] = average * 10;
    }
    return bands;
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const std::function<float(size_t)> shapes[] = {
      [&](size_t) { return unit(random); },                           // noise
      [&](size_t) { return std::pow(10.0f, -8.0f * unit(random)); },  // wide dynamic range
      [](size_t i) { return 1.0f / static_cast<float>(i + 1); },      // music-like fall-off
      [](size_t i) { return i % 37 == 0 ? 0.5f : 1e-7f * static_cast<float>(i); },  // spikes
  };
  for (size_t k = 0; k < std::size(shapes); ++k) {
    std::array<float, 512> bins{};
    for (size_t i = 0; i < bins.size(); ++i) bins[i] = shapes[k](i);
    const auto bands = AudioVisable::frequencyBands(bins), expected = plain(bins);
    for (size_t b = 0; b < 8; ++b)
      EXPECT_EQ(bands[b], expected[b]) << "shape " << k << " band " << b;
  }
}

TEST_F(SpectrumTest, FallingBandAcceleratesUntilTheNextPeak) {
  t.load(kFedAnalyser);
  auto feed = [&](float raw) {  // band 0's raw level: bin 0 weighs 1, running count 2
    silence();
    analyser().samples[0] = raw * 2 / 10;
    t.frames(1);
  };
  feed(1);
  EXPECT_FLOAT_EQ(levels[0], 1);
  float buffer = 1, step = 0.005f;
  for (int k = 1; k <= 6; ++k) {
    feed(0);
    buffer -= step;
    step *= 1.2f;
    EXPECT_NEAR(levels[0], buffer, 1e-5f) << "silent frame " << k;
  }
  // A level under the buffer does not stop the fall.
  feed(0.5f);
  buffer -= step;
  EXPECT_NEAR(levels[0], buffer, 1e-5f);
  // A new peak, lower than the highest so far, resets the step; the level stays relative to the
  // highest raw level since creation.
  feed(0.98f);
  EXPECT_NEAR(levels[0], 0.98f, 1e-5f);
  feed(0);
  EXPECT_NEAR(levels[0], 0.98f - 0.005f, 1e-5f);
}

TEST_F(SpectrumTest, BarsStretchWithTheirBandAndKeepTheirScaleOtherwise) {
  t.load(kFedAnalyser);
  t.frames(3);  // silence from the start: every level is 0 / 0
  for (const char* bar : {"/Bar", "/Quiet", "/Below", "/Stray"})
    EXPECT_TRUE(near(t.obj(bar).localScale(), {2, 3, 4})) << bar;

  analyser().samples[0] = 0.2f;
  t.frames(1);  // band 0 at level 1
  EXPECT_TRUE(near(t.obj("/Bar").localScale(), {2, 11, 4}));
  EXPECT_TRUE(near(t.obj("/Quiet").localScale(), {2, 3, 4})) << "its band is still silent";
  EXPECT_TRUE(near(t.obj("/Below").localScale(), {2, 3, 4})) << "-2 high is no height";
  EXPECT_TRUE(near(t.obj("/Stray").localScale(), {2, 3, 4})) << "there is no band 9";
  silence();
  t.frames(1);  // (1 - 0.005) / 1
  EXPECT_TRUE(near(t.obj("/Bar").localScale(), {2, 0.995f * 10 + 1, 4}));
}

// The analyser hears its own object's source: a 1 kHz tone lands in band 3 (bins 14 to 29).
TEST_F(SpectrumTest, AnalyserFollowsTheMusicOfItsOwnSource) {
  t.load(R"({"objects": [
      {"name": "Music", "components": [{"class": "AudioSource"}, {"class": "AudioVisable"}]},
      {"name": "Bar", "components": [{"class": "ParamCube", "band": 3, "startScale": 1,
                                      "scaleMultiplier": 10}]}]})");
  std::vector<float> tone(48000 * 2);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.8f * static_cast<float>(
                         std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000));
  auto* source = t.obj("/Music").get<bc::AudioSource>();
  source->setClip(bc::AudioClip::fromSamples(std::move(tone), 1));
  t.frames(5);
  for (float level : levels) EXPECT_TRUE(std::isnan(level)) << "not playing yet: silence";
  EXPECT_TRUE(near(t.obj("/Bar").localScale(), {1, 1, 1}));

  source->play();
  t.frames(10);
  const auto& samples = t.obj("/Music").get<AudioVisable>()->samples;
  const auto peak = std::max_element(samples.begin(), samples.end()) - samples.begin();
  EXPECT_EQ(peak, 21) << "1000 Hz / 46.875 Hz per bin";
  EXPECT_GT(levels[3], 0.9f);
  EXPECT_GT(t.obj("/Bar").localScale().y, 10.0f);
}

}  // namespace
