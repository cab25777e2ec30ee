/*
 * Feeds generated WAV and OGG data to AudioClip and checks either the decoded samples or a null
 * clip with a telling error text. Clips come out at 48000 Hz whatever the source rate, so frame
 * counts are stated at that rate. The malformed WAV cases start from one valid file and overwrite
 * single header fields in place, which ties the offset table to the exact layout test::wavBytes
 * produces: a change of chunk order or size there must be repeated here.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/audio/audio_test_support.h"

namespace bc {
namespace {

using test::WavFormat;

// Byte offsets in the files test::wavBytes writes (after a 14-byte LIST chunk).
constexpr std::size_t kFmtId = 26, kFmtSize = 30, kTag = 34, kChannels = 36, kRate = 38,
                      kBlockAlign = 46, kBits = 48, kDataId = 50, kDataSize = 54;

// Overwrites two bytes in place, low byte first as WAV stores them, so 0x1234 becomes 34 12. The
// vector does not grow; at + 1 must lie inside it.
void poke16(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::byte>(v & 0xFF);
  b[at + 1] = static_cast<std::byte>(v >> 8 & 0xFF);
}

// Low half first: 1000000 is 0x000F4240 and is stored as 40 42 0F 00.
void poke32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
  poke16(b, at, v & 0xFFFF);
  poke16(b, at + 2, v >> 16);
}

// The terminating zero is left out, so "RIFF" gives exactly four bytes.
std::vector<std::byte> bytesOf(const char* text) {
  const auto* p = reinterpret_cast<const std::byte*>(text);
  return {p, p + std::strlen(text)};
}

// The pattern repeats every 200 samples and runs from -0.78125 to 0.7734375. Its values are
// multiples of 1/128, which a float holds exactly, so the float formats can be compared with no
// tolerance. Neighbouring samples differ by 1/128, far more than the 16-bit tolerance, so swapped
// channels or a shift by one sample would show.
std::vector<float> ramp(std::size_t frames, int channels) {
  std::vector<float> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A sawtooth whose phase differs between the channels of a frame.
    out[i] = (static_cast<float>(i % 200) - 100.0f) / 128.0f;
  }
  return out;
}

TEST(AudioClipWav, DecodesEverySupportedLayout) {
  struct Case {
    const char* name;
    WavFormat format;
    float tolerance;  // quantisation of the format
  };
  // Format fields are tag, channels, rate, bits and subTag. Rounding to 16 bits may move a sample
  // by up to half of 1/32767, so one full step is allowed.
  const Case cases[] = {
      {"pcm16 mono", {1, 1, 48000, 16, 1}, 1.0f / 32767},
      {"pcm16 stereo", {1, 2, 48000, 16, 1}, 1.0f / 32767},
      {"float32 mono", {3, 1, 48000, 32, 3}, 0.0f},
      {"float32 stereo", {3, 2, 48000, 32, 3}, 0.0f},
      {"extensible pcm16 stereo", {0xFFFE, 2, 48000, 16, 1}, 1.0f / 32767},
      {"extensible float32 mono", {0xFFFE, 1, 48000, 32, 3}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto input = ramp(777, c.format.channels);
    std::string error;
    const auto clip = AudioClip::decode(test::wavBytes(c.format, input), c.name, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.format.channels);
    EXPECT_EQ(clip->sampleRate(), 48000);
    ASSERT_EQ(clip->frames(), 777u);
    // 777 / 48000 is about 0.0162 seconds; the length counts frames, so it is the same for mono
    // and stereo.
    EXPECT_FLOAT_EQ(clip->length(), 777.0f / 48000);
    EXPECT_EQ(clip->name(), c.name);
    for (std::size_t i = 0; i < input.size(); ++i) {
      ASSERT_NEAR(clip->samples()[i], input[i], c.tolerance) << "sample " << i;
    }
  }
}

TEST(AudioClipWav, ResamplesOtherRatesLinearly) {
  // A two-frame step makes the interpolated values easy to state.
  const std::vector<float> step = {0.0f, 0.5f, 0.5f, 1.0f};  // mono, 4 frames
  struct Case {
    int rate;
    std::vector<float> expected;
  };
  // Output frame i reads the source at i * rate / 48000. At 24000 Hz, output 5 falls on 2.5,
  // halfway between 0.5 and 1.0, hence 0.75; output 7 falls on 3.5, past the last frame, and
  // repeats 1.0. At 96000 Hz, outputs 0 and 1 read source frames 0 and 2.
  const Case cases[] = {
      {24000, {0.0f, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f, 1.0f}},  // the tail holds the last value
      {96000, {0.0f, 0.5f}},
      {48000, step},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    std::string error;
    const auto clip = AudioClip::decode(
        test::wavBytes({3, 1, static_cast<std::uint32_t>(c.rate), 32, 3}, step), "step.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    ASSERT_EQ(clip->frames(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_FLOAT_EQ(clip->sample(i, 0), c.expected[i]);
  }

  // A second of 44.1 kHz stays a second.
  std::string error;
  const auto cd = AudioClip::decode(
      test::wavBytes({1, 2, 44100, 16, 1}, test::sine(44100, 44100, {440, 880}, 0.5f)), "cd.wav",
      error);
  ASSERT_NE(cd, nullptr) << error;
  EXPECT_EQ(cd->frames(), 48000u);
}

TEST(AudioClipWav, MalformedFilesAreRejectedWithAReason) {
  // The default format is used: mono 16-bit PCM at 48000 Hz, so the plain 16-byte fmt chunk that
  // the offsets assume.
  const auto valid = test::wavBytes({}, ramp(64, 1));
  struct Case {
    const char* name;
    std::function<std::vector<std::byte>()> bytes;
    const char* reason;  // expected in the error text
  };
  // Wraps a change into a function that applies it to a fresh copy, so damage from one case never
  // reaches the next. The change is captured by value because the argument is gone when the case
  // runs; valid is captured by reference and must outlive the table.
  const auto mutated = [&](std::function<void(std::vector<std::byte>&)> change) {
    return [&valid, change] {
      auto b = valid;
      change(b);
      return b;
    };
  };
  // Each reason is a fragment of the message, which proves that the file was refused for the
  // intended fault and not for another one. A chunk size of 0xFFFFFFFF also probes the bounds
  // check, since adding it to an offset would wrap in 32 bits.
  const Case cases[] = {
      {"empty", [] { return std::vector<std::byte>{}; }, "empty"},
      {"text", [] { return bytesOf("hello, not a sound"); }, "neither a WAV nor an OGG"},
      {"bare RIFF", [] { return bytesOf("RIFF"); }, "not a RIFF/WAVE"},
      {"RIFF of another form", mutated([](auto& b) { std::memcpy(&b[8], "AVI ", 4); }),
       "not a RIFF/WAVE"},
      {"no fmt chunk", mutated([](auto& b) { std::memcpy(&b[kFmtId], "junk", 4); }),
       "no fmt chunk"},
      {"no data chunk", mutated([](auto& b) { std::memcpy(&b[kDataId], "junk", 4); }),
       "no data chunk"},
      {"fmt chunk too short", mutated([](auto& b) { poke32(b, kFmtSize, 12); }),
       "fmt chunk is 12 bytes"},
      {"fmt chunk past the end", mutated([](auto& b) { poke32(b, kFmtSize, 0xFFFFFFFF); }),
       "claims"},
      {"data chunk past the end", mutated([](auto& b) { poke32(b, kDataSize, 1000000); }),
       "claims"},
      {"three channels", mutated([](auto& b) { poke16(b, kChannels, 3); }), "3 channels"},
      {"no channels", mutated([](auto& b) { poke16(b, kChannels, 0); }), "0 channels"},
      {"zero rate", mutated([](auto& b) { poke32(b, kRate, 0); }), "sample rate 0"},
      {"absurd rate", mutated([](auto& b) { poke32(b, kRate, 0xFFFFFFFF); }), "out of range"},
      {"8-bit PCM", mutated([](auto& b) {
         // Block align is changed along with the bits (1 channel * 1 byte), so that the sample
         // format is the only thing left to complain about.
         poke16(b, kBits, 8);
         poke16(b, kBlockAlign, 1);
       }),
       "unsupported sample format"},
      {"24-bit PCM", mutated([](auto& b) {
         // Three bytes per mono sample keep block align consistent here too.
         poke16(b, kBits, 24);
         poke16(b, kBlockAlign, 3);
       }),
       "unsupported sample format"},
      {"ADPCM", mutated([](auto& b) { poke16(b, kTag, 2); }), "unsupported sample format"},
      {"float of 16 bits", mutated([](auto& b) { poke16(b, kTag, 3); }),
       "unsupported sample format"},
      {"block align mismatch", mutated([](auto& b) { poke16(b, kBlockAlign, 5); }), "block align"},
      {"extensible without extension", mutated([](auto& b) { poke16(b, kTag, 0xFFFE); }),
       "extensible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(AudioClip::decode(c.bytes(), "bad.wav", error), nullptr);
    // The name passed to decode must lead into the message, so a log line tells which file was
    // bad.
    EXPECT_NE(error.find("bad.wav: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioClipWav, EveryTruncationIsAnErrorAndTheWholeFileLoads) {
  const auto full = test::wavBytes({1, 2, 22050, 16, 1}, ramp(50, 2));
  // The file has 58 header bytes and 50 * 2 * 2 = 200 data bytes, so sizes 0 to 257 are tried.
  // Even a cut inside the last sample has to fail, because the data chunk then claims more than is
  // there.
  for (std::size_t size = 0; size < full.size(); ++size) {
    std::string error;
    const std::span<const std::byte> prefix(full.data(), size);
    EXPECT_EQ(AudioClip::decode(prefix, "cut.wav", error), nullptr) << "prefix of " << size;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_NE(AudioClip::decode(full, "cut.wav", error), nullptr) << error;
}

TEST(AudioClipWav, NonFiniteFloatSamplesBecomeSilence) {
  // At 48000 Hz nothing is interpolated, so each bad value can affect its own frame only and the
  // neighbours must come through unchanged.
  const std::vector<float> input = {0.25f, NAN, INFINITY, -0.5f};
  std::string error;
  const auto clip =
      AudioClip::decode(test::wavBytes({3, 1, 48000, 32, 3}, input), "nan.wav", error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->sample(0, 0), 0.25f);
  EXPECT_EQ(clip->sample(1, 0), 0.0f);
  EXPECT_EQ(clip->sample(2, 0), 0.0f);
  EXPECT_EQ(clip->sample(3, 0), -0.5f);
}

TEST(AudioClipOgg, DecodesAnEncodedStereoFileFromDisk) {
  // Left a 1 kHz sine, right silent, at 44.1 kHz: the clip is resampled and keeps the channels.
  const auto input = test::sine(44100, 44100, {1000, 0}, 0.5f);
  const auto dir = test::scratchDir("ogg");
  test::writeFile(dir / "tone.ogg", test::oggBytes(2, 44100, input));
  std::string error;
  const auto clip = AudioClip::load(dir / "tone.ogg", error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), 48000u);
  EXPECT_NEAR(clip->length(), 1.0f, 1e-6f);
  // Vorbis is lossy, so the energy of each channel is compared instead of single samples.
  double left = 0, right = 0;
  for (std::size_t i = 0; i < clip->frames(); ++i) {
    left += clip->sample(i, 0) * clip->sample(i, 0);
    right += clip->sample(i, 1) * clip->sample(i, 1);
  }
  // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354. The near-silent
  // right side shows that the channels were neither swapped nor mixed.
  EXPECT_NEAR(std::sqrt(left / clip->frames()), 0.5 / std::sqrt(2.0), 0.02);
  EXPECT_LT(std::sqrt(right / clip->frames()), 0.01);
}

TEST(AudioClipOgg, BrokenStreamsAreRejectedOrDecodeWhatIsThere) {
  const auto full = test::oggBytes(1, 48000, test::sine(48000, 48000, {440}, 0.5f));
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
  };
  // The first four bytes select the OGG path; the filler behind them forms no valid page.
  auto garbage = bytesOf("OggS");
  garbage.resize(4096, std::byte{0x5A});
  const Case rejected[] = {
      {"OggS then garbage", garbage},
      {"headers cut short", {full.begin(), full.begin() + 200}},
      {"capture pattern only", bytesOf("OggS")},
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(AudioClip::decode(c.bytes, "bad.ogg", error), nullptr);
    EXPECT_NE(error.find("bad.ogg: "), std::string::npos) << error;
  }

  // Damage in the audio pages must never crash; what decodes is no longer than the original.
  for (std::size_t cut = 1000; cut < full.size(); cut += 997) {
    std::string error;
    const std::span<const std::byte> prefix(full.data(), cut);
    // Either outcome is accepted for a shortened stream; a clip that does decode may not exceed
    // the one second that was encoded.
    if (const auto clip = AudioClip::decode(prefix, "cut.ogg", error)) {
      EXPECT_LE(clip->frames(), 48000u);
    }
    // A fresh copy for each round: bytes before the cut stay intact, and from there on every 331st
    // byte is altered.
    auto flipped = full;
    for (std::size_t i = cut; i < flipped.size(); i += 331) flipped[i] ^= std::byte{0xA5};
    if (const auto clip = AudioClip::decode(flipped, "flipped.ogg", error)) {
      for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s));
    }
  }
}

TEST(AudioClipLoad, MissingFileNamesThePath) {
  std::string error;
  // scratchDir empties the folder first, so no earlier run can have left this file behind.
  const auto path = test::scratchDir("missing") / "nothing-here.ogg";
  EXPECT_EQ(AudioClip::load(path, error), nullptr);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(AudioClipFromSamples, RejectsLayoutsTheMixerCannotPlay) {
  EXPECT_EQ(AudioClip::fromSamples({0.0f, 0.0f, 0.0f}, 3), nullptr);
  EXPECT_EQ(AudioClip::fromSamples({0.0f}, 0), nullptr);
  EXPECT_EQ(AudioClip::fromSamples({0.0f}, 1, 0), nullptr);
  // Three samples at two channels make one whole frame, and the third sample is discarded.
  const auto odd = AudioClip::fromSamples({0.1f, 0.2f, 0.3f}, 2);  // half a frame is dropped
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->frames(), 1u);
}

}  // namespace
}  // namespace bc
