/*
 * Plays synthetic clips through the mixer and compares samples, positions and spectra with values
 * worked out by hand. Most tests load a clip into the fixture's voice, cue it, start it, and then
 * move time on either by pumping the simulated device or by calling mix directly. The timed tests
 * hand mix a time stamp of their own and ask positionAt about chosen moments, so nothing has to
 * wait for a real clock. Ramps show which frame was played, constants show gain, and sines on
 * exact bin frequencies show the spectrum.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_test_support.h"

namespace bc {
namespace {

using namespace std::chrono_literals;
using Spectrum = std::array<float, Mixer::kSpectrumBins>;

// Held as a double so that expressions such as 96 / kRate give fractional seconds.
constexpr double kRate = Mixer::kSampleRate;

// Mono clip whose sample n is n / frames, so a rendered value tells which frame was played.
std::shared_ptr<const AudioClip> rampClip(std::size_t frames) {
  // Even the longest ramp here, 480000 frames, rises by about 2e-6 a frame, well above float
  // spacing below 1 (about 6e-8), so neighbouring frames stay distinct and can be compared
  // exactly.
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i)
    s[i] = static_cast<float>(i) / static_cast<float>(frames);
  return AudioClip::fromSamples(std::move(s), 1);
}

// Repeats one frame; the number of values in it sets the channel count, so {0.5f, -0.5f} makes a
// stereo clip.
std::shared_ptr<const AudioClip> constantClip(std::size_t frames, std::vector<float> frame) {
  std::vector<float> s;
  for (std::size_t i = 0; i < frames; ++i) s.insert(s.end(), frame.begin(), frame.end());
  return AudioClip::fromSamples(std::move(s), static_cast<int>(frame.size()));
}

// The strict comparison lets the lowest bin win a tie, so an all-zero spectrum gives 0.
std::size_t peakBin(const Spectrum& s) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < s.size(); ++i) best = s[i] > s[best] ? i : best;
  return best;
}

// A mixer, one voice and the simulated device, as the headless game runs them.
class MixerTest : public ::testing::Test {
 protected:
  void load(std::shared_ptr<const AudioClip> clip) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(clip, nullptr);
    // Kept so that tests can compare the output with the source samples.
    clip_ = clip;
    mixer_.setClip(voice_, std::move(clip));
  }
  // Left unrounded, so a position that falls between two frames shows up in the tests.
  double frames() const { return mixer_.position(voice_) * kRate; }
  std::vector<float> render(int frames) {
    // Two floats per frame, filled with a value no test expects, so a sample that mix leaves
    // unwritten fails even a check for silence.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.0f);
    mixer_.mix(out.data(), frames);
    return out;
  }

  // Must stay the first member: the device and the voice are initialised from it, and reverse
  // destruction order lets the device go before the mixer it was given.
  Mixer mixer_;
  std::unique_ptr<AudioDevice> device_ = makeSimulatedAudioDevice(mixer_);
  Mixer::VoiceId voice_ = mixer_.createVoice();
  std::shared_ptr<const AudioClip> clip_;
};

TEST_F(MixerTest, SimulatedDeviceAdvancesByExactlyTheConsumedFrames) {
  EXPECT_FALSE(device_->realtime());
  // 1/144 s is 333.33 frames: without carrying the fraction a second would come out 48 frames
  // short.
  for (double dt : {1.0 / 60, 1.0 / 144, 0.001, 1.0 / 7}) {
    SCOPED_TRACE(dt);
    device_ = makeSimulatedAudioDevice(mixer_);  // no fraction carried over from the last case
    // Ten seconds of clip leave room for the one second played from 1.0, so the end does not
    // interfere.
    load(rampClip(10 * 48000));
    ASSERT_TRUE(mixer_.setPosition(voice_, 1.0));
    mixer_.play(voice_);
    const int pumps = static_cast<int>(std::lround(1.0 / dt));
    for (int k = 1; k <= pumps; ++k) {
      device_->pump(dt);
      const double consumed = frames() - kRate;
      ASSERT_NEAR(consumed, std::round(consumed), 1e-6) << "whole frames only, pump " << k;
      // Together with the whole-frame check this pins the count to the nearest frame of the total
      // elapsed time. At 1/144 s the totals are 333.33, 666.67 and 1000, so the position must read
      // 333, 667 and 1000.
      ASSERT_LE(std::abs(consumed - k * dt * kRate), 0.5 + 1e-6) << "pump " << k;
    }
    EXPECT_NEAR(frames(), kRate + std::round(pumps * dt * kRate), 1e-6);
  }
}

TEST_F(MixerTest, CuedPositionHoldsUntilPlayAndPlaybackStartsThere) {
  load(rampClip(48000));
  ASSERT_TRUE(mixer_.setPosition(voice_, 0.5));
  device_->pump(0.1);
  EXPECT_FALSE(mixer_.isPlaying(voice_));
  EXPECT_NEAR(frames(), 24000, 1e-6);

  mixer_.play(voice_);
  EXPECT_TRUE(mixer_.isPlaying(voice_));
  // Starting must not skip or repeat anything: the first rendered frame is the cued one, 0.5 s *
  // 48000 = 24000.
  const auto out = render(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[2 * i], clip_->sample(24000 + i, 0)) << i;
    EXPECT_EQ(out[2 * i + 1], out[2 * i]) << "mono goes to both sides";
  }
  EXPECT_NEAR(frames(), 24003, 1e-6);
}

TEST_F(MixerTest, SetPositionClampsAndSaysSo) {
  load(rampClip(48000));  // one second
  struct Case {
    double seconds;
    bool accepted;
    double position;
  };
  // The end itself is a valid cue. Values outside the clip return false but still move the voice
  // to the nearer end, and NaN counts as the start.
  const Case cases[] = {
      {0.25, true, 0.25},  {0.0, true, 0.0},  {1.0, true, 1.0},  {-0.5, false, 0.0},
      {-1e-9, false, 0.0}, {NAN, false, 0.0}, {3.0, false, 1.0}, {INFINITY, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // No case expects 0.75, so a refused call that left the position alone would be noticed.
    mixer_.setPosition(voice_, 0.75);
    EXPECT_EQ(mixer_.setPosition(voice_, c.seconds), c.accepted);
    EXPECT_DOUBLE_EQ(mixer_.position(voice_), c.position);
  }

  const Mixer::VoiceId empty = mixer_.createVoice();
  EXPECT_FALSE(mixer_.setPosition(empty, 0.5)) << "no clip to cue";
  EXPECT_EQ(mixer_.position(empty), 0.0);
}

TEST_F(MixerTest, StopRewindsAndPauseResumes) {
  load(rampClip(48000));
  mixer_.play(voice_);
  // A quarter of a second is 12000 frames, the position the pause has to hold.
  device_->pump(0.25);
  mixer_.pause(voice_);
  EXPECT_FALSE(mixer_.isPlaying(voice_));
  device_->pump(0.25);
  EXPECT_NEAR(frames(), 12000, 1e-6) << "paused voices do not move";
  mixer_.play(voice_);
  EXPECT_EQ(render(1)[0], clip_->sample(12000, 0));

  mixer_.stop(voice_);
  EXPECT_FALSE(mixer_.isPlaying(voice_));
  EXPECT_EQ(mixer_.position(voice_), 0.0);
  device_->pump(0.1);
  EXPECT_EQ(mixer_.position(voice_), 0.0);
  mixer_.play(voice_);
  EXPECT_EQ(render(1)[0], clip_->sample(0, 0));
}

TEST_F(MixerTest, NonLoopingVoiceStopsAtTheEnd) {
  load(rampClip(24000));  // half a second
  mixer_.play(voice_);
  device_->pump(0.4);
  EXPECT_TRUE(mixer_.isPlaying(voice_));
  // 0.4 s used 19200 of the 24000 frames; another 0.2 s asks for 9600 with 4800 left, so the voice
  // ends inside this pump and its position stays at the clip's length.
  device_->pump(0.2);
  EXPECT_FALSE(mixer_.isPlaying(voice_));
  EXPECT_DOUBLE_EQ(mixer_.position(voice_), 0.5);
  for (float s : render(64)) ASSERT_EQ(s, 0.0f);
  EXPECT_DOUBLE_EQ(mixer_.position(voice_), 0.5);

  mixer_.play(voice_);  // from the end means from the start
  EXPECT_EQ(render(1)[0], clip_->sample(0, 0));
}

TEST_F(MixerTest, EndInsideABufferPadsWithSilence) {
  load(rampClip(100));
  // Four of the clip's 100 frames are left, so the eight-frame buffer is half sound and half
  // padding.
  mixer_.setPosition(voice_, 96 / kRate);
  mixer_.play(voice_);
  const auto out = render(8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], clip_->sample(96 + i, 0));
  for (int i = 4; i < 8; ++i) EXPECT_EQ(out[2 * i], 0.0f);
  EXPECT_FALSE(mixer_.isPlaying(voice_));
  EXPECT_NEAR(frames(), 100, 1e-6);
}

TEST_F(MixerTest, LoopingVoiceWrapsSeamlessly) {
  load(rampClip(24000));
  mixer_.setLoop(voice_, true);
  mixer_.play(voice_);
  // 0.75 s is 36000 frames, one and a half passes of the 24000-frame clip, which leaves the
  // position at frame 12000, or 0.25 s.
  device_->pump(0.75);
  EXPECT_TRUE(mixer_.isPlaying(voice_));
  EXPECT_DOUBLE_EQ(mixer_.position(voice_), 0.25);

  mixer_.setPosition(voice_, 23997 / kRate);
  const auto out = render(6);
  const int expected[] = {23997, 23998, 23999, 0, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], clip_->sample(expected[i], 0)) << i;
  EXPECT_NEAR(frames(), 3, 1e-6);
}

TEST_F(MixerTest, VoicesSumWithTheirVolumes) {
  load(constantClip(1000, {0.25f}));
  const Mixer::VoiceId stereo = mixer_.createVoice();
  mixer_.setClip(stereo, constantClip(1000, {0.5f, -0.5f}));
  // The left side becomes 0.25 + 0.5 * 0.5 = 0.5 and the right side 0.25 - 0.25 = 0, so a swapped
  // channel or a missed volume shows.
  mixer_.setVolume(stereo, 0.5f);
  mixer_.play(voice_);
  mixer_.play(stereo);
  auto out = render(4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(out[2 * i + 1], 0.25f - 0.25f);
  }

  struct Case {
    float set, reads;
  };
  // Volumes are limited to 0..1, and NaN reads back as silence rather than spreading into the mix.
  for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}, Case{0.3f, 0.3f}}) {
    mixer_.setVolume(voice_, c.set);
    EXPECT_EQ(mixer_.volume(voice_), c.reads) << c.set;
  }

  // Still playing at volume 0.3, this voice would add 0.075 to both sides if destroying it did not
  // take it out of the mix.
  mixer_.destroyVoice(voice_);
  out = render(1);
  EXPECT_FLOAT_EQ(out[0], 0.25f) << "only the stereo voice is left";
  EXPECT_FLOAT_EQ(out[1], -0.25f);
}

TEST_F(MixerTest, StaleIdsReachNothing) {
  load(rampClip(1000));
  const Mixer::VoiceId old = voice_;
  mixer_.destroyVoice(old);
  const Mixer::VoiceId reused = mixer_.createVoice();
  // A new voice needs an id different from the destroyed one, or an old handle could steer it.
  ASSERT_NE(reused, old);
  mixer_.setClip(reused, rampClip(1000));

  mixer_.play(old);
  // 0.01 s is frame 480, a valid cue in the new voice's 1000-frame clip, so a call that reached
  // the wrong voice would move it.
  mixer_.setPosition(old, 0.01);
  EXPECT_FALSE(mixer_.isPlaying(reused));
  EXPECT_EQ(mixer_.position(reused), 0.0);
  EXPECT_EQ(mixer_.clip(old), nullptr);
  EXPECT_FALSE(mixer_.isPlaying(old));
  mixer_.destroyVoice(old);  // twice: nothing happens
  EXPECT_NE(mixer_.clip(reused), nullptr);
  EXPECT_EQ(mixer_.clip(Mixer::kNoVoice), nullptr);
}

TEST_F(MixerTest, TimedPositionInterpolatesButNeverPassesTheHandedSamples) {
  load(rampClip(48000));
  mixer_.setPosition(voice_, 0.5);
  mixer_.play(voice_);
  std::vector<float> out(512 * 2);
  const auto t0 = Mixer::Clock::now();
  // 512 frames last about 10.67 ms; within that time the position runs on at 48 frames per
  // millisecond, so 5 ms later it is 240 frames further.
  mixer_.mix(out.data(), 512, t0);

  const auto at = [&](Mixer::Clock::time_point t) { return mixer_.positionAt(voice_, t) * kRate; };
  EXPECT_DOUBLE_EQ(at(t0 - 1ms), 24000) << "not before the buffer";
  EXPECT_DOUBLE_EQ(at(t0), 24000);
  EXPECT_NEAR(at(t0 + 5ms), 24240, 1e-6);
  EXPECT_DOUBLE_EQ(at(t0 + 1s), 24512) << "a late callback holds the clock at the handed samples";

  // The next buffer, on time, picks up where the interpolation got to (within the rounding of
  // its stamp to a microsecond, which the fitted line spreads over both buffers).
  const auto t1 = t0 + std::chrono::microseconds(10667);
  // Read before the next mix, because the new stamp refits the line and must not pull the position
  // back at the same instant.
  const double before = at(t1);
  mixer_.mix(out.data(), 512, t1);
  EXPECT_GE(at(t1), before);
  EXPECT_NEAR(at(t1), 24512, 0.05);

  // Pausing keeps what the listener reached, not the read head ahead of it.
  mixer_.pause(voice_);
  // pause takes no time stamp, so its result can only be bounded: from the end of the first
  // buffer, 24512, to the end of the second, 25024.
  EXPECT_LE(frames(), 24512 + 512);
  EXPECT_GE(frames(), 24512);
}

// A granted 256-frame buffer is heard 256 frames after it is handed over: the position is what the
// listener hears, holds at the cue until then, and pausing keeps that.
TEST_F(MixerTest, TimedPositionTakesTheOutputLatencyOff) {
  load(rampClip(48000));
  // 256 frames are about 5.33 ms, the delay between handing a buffer over and hearing it.
  mixer_.setOutputLatency(256.0 / kRate);
  EXPECT_DOUBLE_EQ(mixer_.outputLatency() * kRate, 256);
  mixer_.setPosition(voice_, 0.5);
  mixer_.play(voice_);
  std::vector<float> out(256 * 2);
  const auto t0 = Mixer::Clock::now();
  mixer_.mix(out.data(), 256, t0);
  const auto at = [&](Mixer::Clock::time_point t) { return mixer_.positionAt(voice_, t) * kRate; };
  EXPECT_DOUBLE_EQ(at(t0 + 2ms), 24000) << "nothing heard yet: the cue";
  const auto t1 = t0 + std::chrono::microseconds(5333);
  mixer_.mix(out.data(), 256, t1);
  // This moment is about 7.33 ms after t0; less the 5.33 ms of latency, 2 ms have been heard,
  // which is 96 frames.
  EXPECT_NEAR(at(t1 + 2ms), 24000 + 96, 0.1) << "2 ms into the first buffer heard";
  mixer_.pause(voice_);
  // The tolerance allows frames 24000 to 24192, while the read head already stands at 24512.
  EXPECT_NEAR(frames(), 24000 + 96, 96) << "resumes from what was heard, not from the read head";
}

TEST_F(MixerTest, TimedPositionFollowsTheDeviceRateWithoutSteps) {
  // A device that takes 512 frames every 10 ms drains 51200 frames a second: interpolating at
  // 48000 would step 32 frames (0.67 ms) at every callback.
  load(rampClip(10 * 48000));
  mixer_.play(voice_);
  std::vector<float> out(512 * 2);
  const auto at = [&](Mixer::Clock::time_point t) { return mixer_.positionAt(voice_, t) * kRate; };
  auto t = Mixer::Clock::now();
  double worstStep = 0;
  for (int k = 0; k < 200; ++k) {
    // The position is read at the same instant on both sides of the mix, so any difference is a
    // jump caused by the callback and not by time passing.
    const double before = at(t);
    mixer_.mix(out.data(), 512, t);
    const double after = at(t);
    ASSERT_GE(after, before) << "callback " << k;
    // After callback k the mixer has handed over 512 * (k + 1) frames, and a read just before the
    // next callback must not run past them.
    ASSERT_LE(at(t + 9ms), 512.0 * (k + 1)) << "callback " << k;
    // The first 100 callbacks, one second, are left for the rate estimate to settle and do not
    // count towards the worst step.
    if (k >= 100) worstStep = std::max(worstStep, after - before);
    t += 10ms;
  }
  EXPECT_LT(worstStep, 2.0) << "frames jumped at a callback once the rate is known";
}

TEST_F(MixerTest, SpectrumPeaksAtTheSineBin) {
  for (std::size_t bin : {3u, 64u, 200u, 500u}) {
    SCOPED_TRACE(bin);
    // A tone exactly on a bin frequency, such as 3 * 46.875 = 140.625 Hz, keeps its lobe
    // symmetric, so the bins beside the peak have known values.
    load(AudioClip::fromSamples(test::sine(48000, 48000, {bin * test::kBinHz}), 1));
    mixer_.play(voice_);
    // 4800 frames have played, more than the 1024 that one analysis covers, so the window holds
    // nothing but sine.
    device_->pump(0.1);
    Spectrum s{};
    mixer_.spectrum(voice_, s);
    EXPECT_EQ(peakBin(s), bin);
    EXPECT_NEAR(s[bin], 0.5f, 0.01f) << "full scale reads 0.5";
    // The main lobe has the Blackman shape (0.42, 0.25, 0.04 on bins 0, 1, 2 away); a Hann or
    // plain window would read 0.25 / 0 or 0 / 0 beside the peak.
    EXPECT_NEAR(s[bin - 1], 0.5f * 0.25f / 0.42f, 0.01f);
    EXPECT_NEAR(s[bin + 1], 0.5f * 0.25f / 0.42f, 0.01f);
    // Two bins away the expected value is about 0.048, against 0.298 one bin away, hence the
    // tighter tolerance.
    EXPECT_NEAR(s[bin + 2], 0.5f * 0.04f / 0.42f, 0.005f);
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Written as i + 4 < bin because bin - 4 would wrap around for the unsigned bin 3.
      if (i + 4 < bin || i > bin + 4) {
        ASSERT_LT(s[i], 2e-3f) << "leak into bin " << i;
      }
    }
  }
}

TEST_F(MixerTest, SpectrumReadsChannelZeroAtTheCurrentPositionWithVolume) {
  // Left: bin 20 for the first half, bin 80 for the second. Right: bin 150 throughout.
  auto first = test::sine(24000, 48000, {20 * test::kBinHz, 150 * test::kBinHz});
  const auto second = test::sine(24000, 48000, {80 * test::kBinHz, 150 * test::kBinHz});
  first.insert(first.end(), second.begin(), second.end());
  load(AudioClip::fromSamples(std::move(first), 2));
  mixer_.setVolume(voice_, 0.5f);

  Spectrum s{};
  // The cues are frames 9600 and 38400, far enough inside their halves that the 1024-frame window
  // does not reach across the change of tone at frame 24000.
  for (auto [cue, bin] : {std::pair{0.2, 20u}, std::pair{0.8, 80u}}) {
    SCOPED_TRACE(cue);
    mixer_.setPosition(voice_, cue);
    mixer_.play(voice_);
    device_->pump(1.0 / 60);
    mixer_.spectrum(voice_, s);
    EXPECT_EQ(peakBin(s), bin);
    // A full-scale sine reads 0.5, and the voice volume of 0.5 halves that.
    EXPECT_NEAR(s[bin], 0.25f, 0.01f);
    EXPECT_LT(s[150], 2e-3f) << "the right channel is not analysed";
    mixer_.pause(voice_);
  }

  // Right after the start the window reaches before the clip: silence there, still finite.
  mixer_.stop(voice_);
  mixer_.play(voice_);
  // 480 frames have played, less than half of the 1024-frame window, yet the peak must still stand
  // at bin 20.
  device_->pump(0.01);
  mixer_.spectrum(voice_, s);
  for (float v : s) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(peakBin(s), 20u);
}

TEST_F(MixerTest, SpectrumIsZeroUnlessPlaying) {
  load(AudioClip::fromSamples(test::sine(4800, 48000, {1000}), 1));
  Spectrum s;
  const auto expectZeros = [&](const char* when) {
    // Filled with ones first, so the zeros must come from the spectrum call and not from an
    // untouched array.
    s.fill(1.0f);
    mixer_.spectrum(voice_, s);
    for (float v : s) ASSERT_EQ(v, 0.0f) << when;
  };
  mixer_.setPosition(voice_, 0.05);
  expectZeros("cued, not started");
  mixer_.play(voice_);
  device_->pump(0.01);
  mixer_.pause(voice_);
  expectZeros("paused");
  mixer_.play(voice_);
  // The clip lasts 0.1 s, so this pump runs well past its end.
  device_->pump(1.0);
  expectZeros("after the end");
  s.fill(1.0f);
  mixer_.spectrum(Mixer::kNoVoice, s);
  EXPECT_EQ(s[0], 0.0f);
}

// --- buses, mute, limiter, synchronised starts ---

double rms(const std::vector<float>& s) {
  double sum = 0;
  for (const float x : s) sum += static_cast<double>(x) * x;
  // An empty buffer would divide zero by zero, so it gives 0.
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Takes the largest magnitude over both channels, since the interleaved samples are scanned as one
// list.
float peakOf(const std::vector<float>& s) {
  float p = 0;
  for (const float x : s) p = std::max(p, std::abs(x));
  return p;
}

TEST_F(MixerTest, BusVolumesAndMuteScaleOnlyTheirVoices) {
  load(constantClip(48000, {0.2f}));
  const Mixer::VoiceId effect = mixer_.createVoice();
  mixer_.setClip(effect, constantClip(48000, {0.1f}));
  mixer_.setBus(effect, Mixer::Bus::Effects);
  mixer_.setLoop(voice_, true);
  mixer_.setLoop(effect, true);
  mixer_.play(voice_);
  mixer_.play(effect);
  struct Case {
    float music, effects;
    bool muted;
    float expected;
  };
  // The expected level is 0.2 * music + 0.1 * effects, for instance 0.2 * 1 + 0.1 * 0.25 = 0.225.
  // With constant clips on both sides, the RMS equals that level.
  for (const Case c : {Case{1, 1, false, 0.3f}, Case{0.5f, 1, false, 0.2f},
                       Case{1, 0.25f, false, 0.225f}, Case{0, 0, false, 0}, Case{1, 1, true, 0}}) {
    mixer_.setBusVolume(Mixer::Bus::Music, c.music);
    mixer_.setBusVolume(Mixer::Bus::Effects, c.effects);
    mixer_.setMuted(c.muted);
    EXPECT_NEAR(rms(render(480)), c.expected, 1e-5)
        << c.music << " " << c.effects << " " << c.muted;
  }
  // This voice was not given a bus, so Music is the default.
  EXPECT_EQ(mixer_.bus(voice_), Mixer::Bus::Music);
  mixer_.setBusVolume(Mixer::Bus::Music, 7);
  EXPECT_EQ(mixer_.busVolume(Mixer::Bus::Music), 1.0f);
  mixer_.setBusVolume(Mixer::Bus::Music, std::nanf(""));
  EXPECT_EQ(mixer_.busVolume(Mixer::Bus::Music), 0.0f);
}

TEST_F(MixerTest, LimiterHoldsALoudSumUnderTheCeilingAndPassesQuietOnes) {
  // Two full-scale sines in phase sum to twice full scale.
  auto loud = AudioClip::fromSamples(test::sine(48000, 48000, {440}, 1.0f), 1);
  load(loud);
  const Mixer::VoiceId second = mixer_.createVoice();
  mixer_.setClip(second, loud);
  mixer_.play(voice_);
  mixer_.play(second);
  const std::vector<float> out = render(24000);
  // The peak covers the output from its first sample, so the limiter may not overshoot while it
  // starts to turn the sum down.
  EXPECT_LE(peakOf(out), Mixer::kLimiterCeiling);
  EXPECT_GT(peakOf(out), 0.9f * Mixer::kLimiterCeiling);  // turned down, not silenced

  // A separate mixer, so no gain reduction from the loud part can carry over into the quiet one.
  Mixer quiet;
  const Mixer::VoiceId v = quiet.createVoice();
  quiet.setClip(v, AudioClip::fromSamples(test::sine(4800, 48000, {440}, 0.5f), 1));
  quiet.play(v);
  std::vector<float> passed(4800 * 2);
  quiet.mix(passed.data(), 4800);
  EXPECT_NEAR(peakOf(passed), 0.5f, 1e-3f);
}

TEST_F(MixerTest, PlayAtStartsOnTheReferenceSampleOrAtTheNextBuffer) {
  load(constantClip(96000, {0.0f}));  // silent music: what is heard is the effect
  const Mixer::VoiceId fx = mixer_.createVoice();
  mixer_.setClip(fx, constantClip(100, {0.5f}));
  mixer_.setBus(fx, Mixer::Bus::Effects);
  mixer_.play(voice_);
  render(1000);  // the music is at frame 1000
  // Gives the first frame whose left sample is not zero, or -1 for a silent buffer.
  const auto firstSound = [](const std::vector<float>& out) {
    for (std::size_t i = 0; i < out.size(); i += 2)
      if (out[i] != 0.0f) return static_cast<int>(i / 2);
    return -1;
  };
  // Ahead of the music: exactly on its frame, even two buffers later.
  mixer_.playAt(fx, voice_, 1700.0 / kRate);
  EXPECT_EQ(firstSound(render(512)), -1);
  EXPECT_EQ(firstSound(render(512)), 1700 - 1512);
  // Already played out: at the top of the next buffer.
  mixer_.playAt(fx, voice_, 100.0 / kRate);
  EXPECT_EQ(firstSound(render(512)), 0);
  // No reference: at once.
  mixer_.playAt(fx, Mixer::kNoVoice, 5.0);
  EXPECT_EQ(firstSound(render(512)), 0);
}

}  // namespace
}  // namespace bc
