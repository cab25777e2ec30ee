// Streamed clips against the whole-clip decoder on the same OGG file: the music clock, the
// spectrum and the mixed samples must not tell them apart, through cues, pauses and loop wraps.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/decode_pool.h"
#include "platform/audio/mixer.h"

namespace bc {
namespace {

using Spectrum = std::array<float, Mixer::kSpectrumBins>;
using Decoding = AudioClip::Decoding;

// Stereo, 48 kHz, `seconds` long: a gliding tone on the left whose level swells, a fixed one on
// the right, so every window of the spectrum differs from its neighbours.
std::vector<std::byte> musicOgg(double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * 48000);
  std::vector<float> s(frames * 2);
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 48000;
    phase += 2 * std::numbers::pi * (300 + 900 * t / seconds) / 48000;
    s[2 * i] = static_cast<float>((0.3 + 0.2 * std::sin(2 * t)) * std::sin(phase));
    s[2 * i + 1] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 5000 * t));
  }
  return test::oggBytes(2, 48000, s);
}

std::shared_ptr<const AudioClip> clipOf(const std::vector<std::byte>& bytes, Decoding how) {
  std::string error;
  auto clip = AudioClip::decode(bytes, "music.ogg", error, how);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

TEST(StreamedClip, LongMusicStreamsShortSoundsAndOtherRatesDecodeWhole) {
  const auto longOgg = musicOgg(AudioClip::kStreamAbove + 1);
  const auto shortOgg = musicOgg(1.5);
  const auto otherRate = test::oggBytes(1, 44100, test::sine(44100 * 12, 44100, {440}, 0.5f));
  struct Case {
    const char* name;
    const std::vector<std::byte>& bytes;
    Decoding how;
    bool streamed;
  } cases[] = {
      {"long music, automatic", longOgg, Decoding::Auto, true},
      {"long music, asked whole", longOgg, Decoding::Whole, false},
      {"short effect, automatic", shortOgg, Decoding::Auto, false},
      {"short, asked streamed", shortOgg, Decoding::Stream, true},
      {"44.1 kHz, asked streamed", otherRate, Decoding::Stream, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clip = clipOf(c.bytes, c.how);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->streamed(), c.streamed);
    EXPECT_EQ(clip->samples().empty(), c.streamed);
    const auto whole = clipOf(c.bytes, Decoding::Whole);
    EXPECT_EQ(clip->frames(), whole->frames()) << "the headers tell the decoded length";
    EXPECT_EQ(clip->channels(), whole->channels());
  }
  std::string error;
  EXPECT_EQ(AudioClip::decode(std::vector<std::byte>(longOgg.begin(), longOgg.begin() + 60),
                              "cut.ogg", error, Decoding::Stream),
            nullptr)
      << "a stream that does not open is refused as the whole decoder refuses it";
  EXPECT_NE(error.find("cut.ogg"), std::string::npos);
}

// The same file decoded whole and streamed, each on a mixer of its own, driven alike.
class StreamedVersusWhole : public ::testing::Test {
 protected:
  struct Side {
    Mixer mixer;
    Mixer::VoiceId voice = mixer.createVoice();
    std::shared_ptr<const AudioClip> clip;
  };
  void SetUp() override {
    const auto bytes = musicOgg(3.0);
    a_.clip = clipOf(bytes, Decoding::Whole);
    b_.clip = clipOf(bytes, Decoding::Stream);
    ASSERT_TRUE(a_.clip && b_.clip && b_.clip->streamed() && !a_.clip->streamed());
    for (Side* s : {&a_, &b_}) s->mixer.setClip(s->voice, s->clip);
  }
  void both(const std::function<void(Mixer&, Mixer::VoiceId)>& op) {
    for (Side* s : {&a_, &b_}) op(s->mixer, s->voice);
  }
  double position(Side& s) { return s.mixer.position(s.voice); }

  struct Step {
    const char* what;
    std::function<void(Mixer&, Mixer::VoiceId)> op;  // may be empty
    double dt;
    int frames;  // of dt
  };
  const std::vector<Step> steps_ = {
      {"play from the start", [](Mixer& m, auto v) { m.play(v); }, 1.0 / 60, 30},
      {"cue forward while playing", [](Mixer& m, auto v) { m.setPosition(v, 1.7); }, 1.0 / 60, 20},
      {"cue back", [](Mixer& m, auto v) { m.setPosition(v, 0.4); }, 1.0 / 144, 40},
      {"long frames", {}, 0.05, 10},
      {"pause and resume", [](Mixer& m, auto v) { m.pause(v); }, 1.0 / 60, 3},
      {"", [](Mixer& m, auto v) { m.play(v); }, 1.0 / 60, 10},
      {"half-volume", [](Mixer& m, auto v) { m.setVolume(v, 0.5f); }, 1.0 / 60, 5},
      {"loop past the end",
       [](Mixer& m, auto v) {
         m.setLoop(v, true);
         m.setPosition(v, 2.9);
       },
       1.0 / 60, 30},
      {"stop, play from 0",
       [](Mixer& m, auto v) {
         m.stop(v);
         m.play(v);
       },
       1.0 / 30, 5},
      {"run out without looping",
       [](Mixer& m, auto v) {
         m.setLoop(v, false);
         m.setPosition(v, 2.95);
       },
       1.0 / 60, 10},
  };

  Side a_, b_;  // whole, streamed
};

// A digest that tells every bin apart: each value weighs its bins by their number, in order.
Mixer::Digest weighedDigest(std::span<const float, Mixer::kSpectrumBins> bins) {
  Mixer::Digest d{};
  for (std::size_t i = 0; i < bins.size(); ++i)
    d[i % d.size()] += bins[i] * static_cast<float>(i + 1);
  return d;
}

// The devices hand each frame's spectrum to the analyser thread; a third mixer, moved by hand
// without that, has every spectrum computed by its reader. Every third frame goes unread, so a
// result prepared for a frame nobody read must not stand in for a later one. The whole clips'
// spectra are read with a digest: the thread's (foreseen) must be the digest of its own bins,
// exactly as the reader's.
TEST_F(StreamedVersusWhole, ClockAndSpectrumMatchOnTheSimulatedDevice) {
  Side c;  // whole, analysed on read
  c.clip = a_.clip;
  c.mixer.setClip(c.voice, c.clip);
  double pending = 0;  // the simulated device's rounding, by hand
  const auto pumpByHand = [&](double dt) {
    pending += dt * 48000;
    auto frames = std::llround(pending);
    pending -= static_cast<double>(frames);
    for (; frames > 0; frames -= 1024) c.mixer.advance(static_cast<int>(std::min(frames, 1024LL)));
  };
  const auto da = makeSimulatedAudioDevice(a_.mixer), db = makeSimulatedAudioDevice(b_.mixer);
  Spectrum sa{}, sb{}, sc{};
  Mixer::Digest digestA{}, digestC{};
  int frame = 0;
  for (const auto& step : steps_) {
    SCOPED_TRACE(step.what);
    if (step.op) {
      both(step.op);
      step.op(c.mixer, c.voice);
    }
    for (int k = 0; k < step.frames; ++k, ++frame) {
      da->pump(step.dt);
      db->pump(step.dt);
      pumpByHand(step.dt);
      ASSERT_EQ(position(a_), position(b_)) << "frame " << k;
      ASSERT_EQ(position(a_), position(c)) << "frame " << k;
      ASSERT_EQ(a_.mixer.isPlaying(a_.voice), b_.mixer.isPlaying(b_.voice)) << "frame " << k;
      if (frame % 3 == 2) continue;
      a_.mixer.spectrum(a_.voice, sa, &weighedDigest, digestA);
      b_.mixer.spectrum(b_.voice, sb);
      c.mixer.spectrum(c.voice, sc, &weighedDigest, digestC);
      ASSERT_EQ(digestA, weighedDigest(sa)) << "frame " << k;
      ASSERT_EQ(digestA, digestC) << "frame " << k << ": prepared against read";
      for (std::size_t i = 0; i < sa.size(); ++i) {
        ASSERT_NEAR(sa[i], sb[i], 1e-6f) << "bin " << i << ", frame " << k;
        ASSERT_EQ(sa[i], sc[i]) << "bin " << i << ", frame " << k << ": prepared against read";
      }
    }
  }
  EXPECT_FALSE(b_.mixer.isPlaying(b_.voice));
  EXPECT_DOUBLE_EQ(position(b_), b_.clip->length()) << "ran out at the end";
}

// Frames at a steady pace leave the analyser threads time to keep ahead: nearly every read then
// only copies a spectrum computed before it was asked for, also once the threads have slept
// (they stop a few seconds of frames ahead).
TEST_F(StreamedVersusWhole, SteadyHeadlessFramesReadSpectraComputedAhead) {
  const auto device = makeSimulatedAudioDevice(b_.mixer);
  b_.mixer.play(b_.voice);
  Spectrum bins{};
  constexpr int kFrames = 170;  // of the clip's 180
  for (int frame = 0; frame < kFrames; ++frame) {
    device->pump(1.0 / 60);
    b_.mixer.spectrum(b_.voice, bins);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(b_.mixer.isPlaying(b_.voice));
  EXPECT_GE(b_.mixer.foreseenSpectra(), static_cast<std::uint64_t>(kFrames / 2));
}

// A device that mixes: decodeAhead() once a frame, mix() in between, as the sound card runs.
TEST_F(StreamedVersusWhole, MixedSamplesMatchWhileTheDecoderKeepsAhead) {
  std::vector<float> oa(2 * 512), ob(2 * 512);
  for (const auto& step : steps_) {
    SCOPED_TRACE(step.what);
    if (step.op) both(step.op);
    for (int k = 0; k < step.frames; ++k) {
      b_.mixer.decodeAhead(0.5);
      const auto frames = std::lround(step.dt * 48000);
      for (long done = 0; done < frames; done += 512) {
        a_.mixer.mix(oa.data(), 512);
        b_.mixer.mix(ob.data(), 512);
        for (std::size_t i = 0; i < oa.size(); ++i)
          ASSERT_NEAR(oa[i], ob[i], 1e-6f) << "sample " << i << ", frame " << k;
      }
      ASSERT_EQ(position(a_), position(b_)) << "frame " << k;
    }
  }
}

TEST_F(StreamedVersusWhole, AStarvedStreamPlaysSilenceWhileItsClockRunsOn) {
  b_.mixer.setLoop(b_.voice, true);
  b_.mixer.play(b_.voice);
  // Two seconds in one buffer: the ring never holds that far ahead, so its second half is silent
  // however fast the decoder thread is.
  std::vector<float> out(2 * 96000, 1.0f);
  b_.mixer.mix(out.data(), 96000);
  for (std::size_t i = out.size() / 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_DOUBLE_EQ(position(b_), 2.0);
  b_.mixer.decodeAhead(0.1);  // catches up where the clock is, with a seek
  out.resize(2 * 512);
  b_.mixer.mix(out.data(), 512);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.1f);
}

// Fills decoded in parts, each part by a decoder seeked to its first frame, must give exactly the
// frames of one decoder reading the file from its start: at the parts' borders, across a loop's
// wrap, after a cue elsewhere and at the short end of a clip that does not loop.
TEST(StreamedParts, FillsDecodedInPartsEqualTheWholeDecodeSampleForSample) {
  const auto bytes = musicOgg(7.3);
  const auto whole = clipOf(bytes, Decoding::Whole);
  const auto streamed = clipOf(bytes, Decoding::Stream);
  ASSERT_TRUE(whole && streamed);
  const auto frames = static_cast<std::int64_t>(whole->frames());
  const std::span<const float> expected = whole->samples();
  audio_detail::DecodePool pool(3);
  constexpr std::int64_t kFill = 4 * 48000;  // four parts of a second
  struct Case {
    const char* what;
    std::int64_t need;  // where the ring must hold kFill frames from
    bool loop;
  } cases[] = {
      {"from the start", 0, false},
      {"on from the first fill, its first part needing no seek", kFill, false},
      {"a cue back to an odd frame", 101'777, false},
      {"a loop wrapping the end", frames - kFill / 3, true},
      {"the end of a clip that does not loop", frames - kFill / 2, false},
  };
  // A ring of one fill: each case but the second starts it over.
  audio_detail::ClipStream stream(streamed, kFill, kFill);
  bool loop = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::lock_guard decoding(stream.decoding());
    if (c.loop != loop) stream.clear();  // as the mixer does when the loop flag changes
    loop = c.loop;
    const auto plan = stream.plan(c.need, kFill, 0, c.loop, kFill);
    ASSERT_GE(plan.frames, 2 * audio_detail::ClipStream::kMinPart) << "decoded in parts";
    stream.decode(plan, c.loop, &pool);
    stream.commit(plan, c.loop);
    const std::int64_t expect = c.loop ? kFill : std::min(kFill, frames - c.need);
    ASSERT_EQ(stream.bufferedAhead(c.need, c.loop), expect);
    for (std::int64_t k = 0; k < expect;) {
      const std::int64_t f = (c.need + k) % frames;
      const float* got = nullptr;
      const std::int64_t run = stream.readable(f, c.loop, &got);
      ASSERT_GT(run, 0) << "frame " << f;
      for (std::int64_t i = 0; i < std::min(run, expect - k) * 2; ++i)
        ASSERT_EQ(got[i], expected[static_cast<std::size_t>(f * 2 + i)])
            << "frame " << f + i / 2 << ", channel " << i % 2;
      k += run;
    }
  }
}

// A reader whose window lies past the end of a long ring (a cue forward while the decoder is
// behind) gets the window from one plan, as the spectrum asks for it: decoded through a short
// way, or with a seek farther than one fill reaches.
TEST(StreamedParts, AWindowPastALongRingsEndIsThereAfterOnePlan) {
  const auto bytes = musicOgg(7.3);
  const auto whole = clipOf(bytes, Decoding::Whole);
  const auto streamed = clipOf(bytes, Decoding::Stream);
  ASSERT_TRUE(whole && streamed);
  audio_detail::ClipStream stream(streamed, 8 * 48000, 2 * 48000);
  const auto fill = [&](std::int64_t need, std::int64_t ahead, std::int64_t maxFrames) {
    std::lock_guard decoding(stream.decoding());
    const auto plan = stream.plan(need, ahead, 0, false, maxFrames);
    stream.decode(plan, false);
    stream.commit(plan, false);
  };
  fill(0, 48000, 48000);
  constexpr std::int64_t kWindow = 1024;
  for (const std::int64_t end : {48000 + 20'000, 48000 + 150'000}) {
    SCOPED_TRACE(end);
    fill(end - kWindow, kWindow, stream.capacity());
    ASSERT_GE(stream.bufferedAhead(end - kWindow, false), kWindow);
    const float* got = nullptr;
    ASSERT_GE(stream.readable(end - kWindow, false, &got), kWindow);
    for (std::int64_t i = 0; i < kWindow * 2; ++i)
      ASSERT_EQ(got[i], whole->samples()[static_cast<std::size_t>((end - kWindow) * 2 + i)]);
  }
}

// The simulated device has the music decoded seconds ahead, in parts on helper threads, and a
// watched voice decoded from its cue before it plays; its clock and spectra must still equal those
// of the whole clip, through refills, cues and a loop.
TEST(StreamedParts, SimulatedDeviceFarAheadMatchesTheWholeClip) {
  const auto bytes = musicOgg(16.0);
  struct Side {
    Mixer mixer;
    std::unique_ptr<AudioDevice> device = makeSimulatedAudioDevice(mixer);  // before the clip
    Mixer::VoiceId voice = mixer.createVoice();
  } whole, streamed;
  whole.mixer.setClip(whole.voice, clipOf(bytes, Decoding::Whole));
  streamed.mixer.setClip(streamed.voice, clipOf(bytes, Decoding::Stream));
  for (Side* s : {&whole, &streamed}) s->mixer.watchSpectrum(s->voice);
  struct Step {
    const char* what;
    std::function<void(Mixer&, Mixer::VoiceId)> op;
    int frames;  // of 1/60 s
  } steps[] = {
      {"cued, not yet playing", [](Mixer& m, auto v) { m.setPosition(v, 3.5); }, 30},
      {"play through several refills", [](Mixer& m, auto v) { m.play(v); }, 600},
      {"cue back", [](Mixer& m, auto v) { m.setPosition(v, 2.25); }, 200},
      {"cue far forward", [](Mixer& m, auto v) { m.setPosition(v, 13.0); }, 60},
      {"loop past the end", [](Mixer& m, auto v) { m.setLoop(v, true); }, 300},
  };
  Spectrum a{}, b{};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (Side* s : {&whole, &streamed}) step.op(s->mixer, s->voice);
    for (int k = 0; k < step.frames; ++k) {
      for (Side* s : {&whole, &streamed}) s->device->pump(1.0 / 60);
      ASSERT_EQ(whole.mixer.position(whole.voice), streamed.mixer.position(streamed.voice))
          << "frame " << k;
      whole.mixer.spectrum(whole.voice, a);
      streamed.mixer.spectrum(streamed.voice, b);
      ASSERT_EQ(a, b) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace bc
