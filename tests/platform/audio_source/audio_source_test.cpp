/*
 * Steps an AudioSource through counted 60 Hz frames and compares its clock, playing state and
 * spectrum with values worked out by hand. Playback moves on when t.frames() runs, while setTime()
 * and stop() show in time() at once, so the order of setter, frames and check is what each test is
 * about. Some tests hand a generated sine straight to the source through makeSource(); the scene
 * tests write files to a scratch folder and reach the clip through JSON and the asset loader. One
 * test removes the mixer, so that the clock has to run on frame time.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/register_audio.h"
#include "support/test_world.h"

namespace {

using bc::AudioClip;
using bc::AudioSource;

constexpr double kRate = AudioClip::kSampleRate;
// kRate is a double, so this division keeps any fraction. At 48000 samples a second it gives 800
// frames per tick.
constexpr double kFramesPerTick = kRate / 60;  // what the simulated device takes per 60 Hz frame

// Mono, and built straight from samples, so the tests that use it need no file and no asset
// loader. A fractional frame count is cut off: 0.1 s gives 4800 frames.
std::shared_ptr<const AudioClip> sineClip(double seconds, double hz, float amplitude = 0.8f) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  return AudioClip::fromSamples(bc::test::sine(frames, AudioClip::kSampleRate, {hz}, amplitude), 1);
}

struct AudioSourceTest : ::testing::Test {
  // The member t is constructed before this body runs, although it is declared further down. The
  // loader has to be in place before a scene names a .wav or .ogg clip.
  AudioSourceTest() { bc::installAudioLoader(t.assets); }

  // Every call asks the engine for an empty world first, so a test that loops over cases puts one
  // "Music" object in it per round. The source is added before it has a clip, which then arrives
  // through setClip() as it would at run time.
  AudioSource& makeSource(std::shared_ptr<const AudioClip> clip) {
    bc::World& w = t.emptyWorld();
    AudioSource& s = w.createObject("Music").add<AudioSource>();
    s.setClip(std::move(clip));
    return s;
  }
  size_t logLines() const { return t.log.entries().size(); }

  bctest::TestEngine t;  // 60 Hz
};

TEST_F(AudioSourceTest, CuedPlaybackAdvancesByExactlyTheConsumedFrames) {
  AudioSource& s = makeSource(sineClip(10, 440));
  s.setTime(1.25);
  t.frames(5);
  EXPECT_EQ(s.time(), 1.25) << "a cued source waits where it was cued";
  EXPECT_FALSE(s.isPlaying());

  s.play();
  t.frames(3);
  EXPECT_TRUE(s.isPlaying());
  // 60000 frames of cue plus 3 * 800 played is 62400 frames, or 1.3 s. Expecting a frame count
  // divided by the rate, not a sum of frame times, shows that the clock counts samples.
  EXPECT_DOUBLE_EQ(s.time(), (1.25 * kRate + 3 * kFramesPerTick) / kRate);

  s.pause();
  t.frames(2);
  EXPECT_DOUBLE_EQ(s.time(), (1.25 * kRate + 3 * kFramesPerTick) / kRate);
  s.play();
  t.frames(1);
  EXPECT_DOUBLE_EQ(s.time(), (1.25 * kRate + 4 * kFramesPerTick) / kRate) << "pause resumes";

  s.stop();
  // Checked before the next frame runs: the rewind belongs to stop() itself and does not wait for
  // an update.
  EXPECT_EQ(s.time(), 0.0);
  EXPECT_FALSE(s.isPlaying());
  t.frames(2);
  EXPECT_EQ(s.time(), 0.0);
  s.play();
  t.frames(1);
  EXPECT_DOUBLE_EQ(s.time(), kFramesPerTick / kRate) << "after stop, play starts from 0";
}

// A cue before the clip is silence first: the clock counts up through it, then the clip starts.
TEST_F(AudioSourceTest, NegativeCueIsALeadInOfSilenceBeforeTheClip) {
  AudioSource& s = makeSource(sineClip(5, 440));
  s.setTime(-0.3);
  t.frames(3);
  EXPECT_DOUBLE_EQ(s.time(), -0.3) << "a cued lead-in waits for play()";
  EXPECT_FALSE(s.isPlaying());

  s.play();
  // Six ticks are 0.1 s, which takes the clock from -0.3 to -0.2 with the source already counting
  // as playing.
  t.frames(6);
  EXPECT_NEAR(s.time(), -0.2, 1e-9);
  EXPECT_TRUE(s.isPlaying());
  std::array<float, 512> bins{};
  s.spectrum(bins);
  EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f) << "nothing sounds yet";

  s.pause();
  t.frames(4);
  EXPECT_NEAR(s.time(), -0.2, 1e-9) << "a pause holds the lead-in";
  s.play();
  // 24 ticks are 0.4 s, so the clock crosses zero halfway. The 0.2 s after it also fill the
  // spectrum's window with sound, which the check below relies on.
  t.frames(24);  // 0.2 s of silence left, then 0.2 s of the clip
  EXPECT_NEAR(s.time(), 0.2, 1e-6);
  s.spectrum(bins);
  EXPECT_GT(*std::max_element(bins.begin(), bins.end()), 0.0f) << "the clip is playing";

  struct Case {
    const char* name;
    double cue;
    double expected;
    size_t lines;
  } cases[] = {
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.0, 1},
      {"zero", 0.0, 0.0, 0},
      {"later", 2.5, 2.5, 0},
      {"before", -1.5, -1.5, 0},
  };
  // stop() gives each case the same start. Log lines are counted as a difference, since the log
  // keeps the entries of earlier cases; the NaN cue must add one line and fall back to 0, the
  // others must add none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.stop();
    const size_t before = logLines();
    s.setTime(c.cue);
    EXPECT_EQ(s.time(), c.expected);
    EXPECT_EQ(logLines() - before, c.lines);
  }
  // Relies on the last case above having left the source cued at -1.5, so play() begins inside a
  // lead-in. Another case put last would change what is tested here.
  s.play();
  s.stop();
  EXPECT_EQ(s.time(), 0.0) << "stop ends a lead-in and rewinds";
  EXPECT_FALSE(s.isPlaying());
}

// Loop and volume set as plain fields after the voice exists must still reach it.
TEST_F(AudioSourceTest, ClipEndStopsOrWrapsByTheLoopField) {
  for (bool loop : {false, true}) {
    AudioSource& s = makeSource(sineClip(0.1, 440));  // 4800 frames: six 60 Hz frames
    s.loop = loop;
    s.play();
    t.frames(8);
    EXPECT_EQ(s.isPlaying(), loop) << "loop " << loop;
    // Eight ticks are 6400 frames against a clip of 4800. Looping leaves the 1600 frames over, two
    // ticks into the second round; without it the clock stays on the clip's end at 0.1 s.
    EXPECT_DOUBLE_EQ(s.time(), loop ? 2 * kFramesPerTick / kRate : 0.1) << "loop " << loop;
  }
}

TEST_F(AudioSourceTest, SpectrumOfASinePeaksAtItsBinScaledByVolume) {
  struct Case {
    int bin;
    float volume;
  } cases[] = {{20, 1.0f}, {93, 0.5f}, {300, 0.25f}};
  for (const auto& c : cases) {
    // The tone sits exactly on a bin's centre, so its peak lands in that one bin and can be
    // compared for equality. With amplitude 0.8 the three cases read 0.4, 0.2 and 0.1 after their
    // volume.
    AudioSource& s = makeSource(sineClip(2, c.bin * bc::test::kBinHz, 0.8f));
    std::array<float, 512> bins{};
    s.spectrum(bins);
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f) << "silent before play";

    s.volume = c.volume;
    s.play();
    t.frames(2);  // 1600 samples: a full analysis window
    s.spectrum(bins);
    const auto peak = std::max_element(bins.begin(), bins.end());
    EXPECT_EQ(peak - bins.begin(), c.bin);
    EXPECT_NEAR(*peak, 0.4f * c.volume, 0.01f) << "a sine of amplitude A reads A / 2 at its bin";

    s.stop();
    s.spectrum(bins);
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f) << "silent after stop";
  }
}

TEST_F(AudioSourceTest, SceneFieldsBindAClipAssetAndPlayOnAwake) {
  const auto dir = bc::test::scratchDir("audio_source_scene");
  bc::test::writeFile(dir / "beep.wav",
                      bc::test::wavBytes({}, bc::test::sine(24000, 48000, {440.0}, 0.5f)));
  // The root has to be known before the scene loads, because the clip is looked up by its bare
  // file name.
  t.assets.addRoot(dir);

  t.load(R"({"objects": [
    {"name": "Music", "components": [
      {"class": "AudioSource", "clip": "beep.wav", "playOnAwake": true, "loop": true, "volume": 0.5}]},
    {"name": "Quiet", "components": [{"class": "AudioSource", "clip": "beep.wav"}]}]})");
  auto* music = t.obj("/Music").get<AudioSource>();
  auto* quiet = t.obj("/Quiet").get<AudioSource>();
  ASSERT_TRUE(music && music->clip);
  EXPECT_FLOAT_EQ(music->clipLength(), 0.5f);
  EXPECT_EQ(quiet->clip, music->clip) << "one asset, loaded once";
  EXPECT_TRUE(music->loop);
  EXPECT_FLOAT_EQ(music->volume, 0.5f);
  EXPECT_TRUE(music->isPlaying()) << "playOnAwake plays at creation";
  EXPECT_FALSE(quiet->isPlaying());

  t.frames(40);  // past the end of the half-second clip
  EXPECT_TRUE(music->isPlaying());
  // 40 ticks are 32000 frames; less one round of 24000 that leaves 8000, a sixth of a second. The
  // exact value also shows that loading the scene did not move the clock.
  EXPECT_DOUBLE_EQ(music->time(), (40 * kFramesPerTick - 24000) / kRate);
}

TEST_F(AudioSourceTest, SceneNamingABadClipFailsNamingIt) {
  const auto dir = bc::test::scratchDir("audio_source_bad");
  bc::test::writeFile(dir / "broken.ogg", std::vector<std::byte>(64, std::byte{0x5a}));
  t.assets.addRoot(dir);
  struct Case {
    const char* clip;
    const char* message;
  } cases[] = {
      {"missing.ogg", "test.json: /Music: AudioSource.clip: asset 'missing.ogg' not found"},
      {"broken.ogg", "test.json: /Music: AudioSource.clip: asset 'broken.ogg': "},
  };
  for (const auto& c : cases) {
    const std::string err = t.loadError(
        std::string(
            R"({"objects": [{"name": "Music", "components": [{"class": "AudioSource", "clip": ")") +
        c.clip + R"("}]}]})");
    // rfind from position 0 tests for a prefix. The message for the broken file stops after the
    // colon, which leaves the decoder's own reason free to vary.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
  }
}

// Tests that run scenes without audio still see the music clock move with the frames.
TEST_F(AudioSourceTest, WithoutAMixerThePositionFollowsTheFrameTime) {
  // Cleared before the source exists, so the source never meets a mixer in this test.
  t.services.mixer = nullptr;
  AudioSource& s = makeSource(sineClip(1, 440));
  s.setTime(0.5);
  t.frames(3);
  EXPECT_EQ(s.time(), 0.5);
  s.play();
  t.frames(3);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5 + 3 * t.dt, 1e-9);
  // A whole second more would lead to 1.55 s, so the clock must stop at the clip's length of 1 s.
  t.frames(60);
  EXPECT_FALSE(s.isPlaying()) << "runs out at the end of the clip";
  EXPECT_NEAR(s.time(), 1.0, 1e-6);
  s.stop();
  EXPECT_EQ(s.time(), 0.0);
}

}  // namespace
