/*
 * Checks sound effects from two ends. The SfxRecipe tests pass recipe text through parseRecipe in
 * memory, then look at the error message, the parsed tones, the transposed pitches or the rendered
 * samples. The SfxBuilt tests load WAV files under BC_GENERATED_DIR/sfx, so those must be
 * generated before the tests run. Their file names come from the sound:: constants.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Sounds.h"
#include "platform/audio/audio_clip.h"
#include "sfx/recipe.h"
#include "sfx/render.h"

namespace bc::sfx {
namespace {

using ::testing::HasSubstr;

TEST(SfxRecipe, BadRecipesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // The number in each fault counts recipe lines from 1: 'buzz' stands on the second line, so its
  // message starts with 2.
  const Case cases[] = {
      {"peak -6\n", "1: a recipe needs at least one tone"},
      {"tone sine at 0 for 0.1\nbuzz 3\n", "2: unknown line 'buzz'"},
      {"tone hum at 0 for 0.1\n", "1: unknown wave 'hum'"},
      {"tone sine at 0 for 0\n", "1: 'for' must be 0..10 s"},
      {"tone sine at 0 for 0.1 pitch H4\n", "1: bad pitch 'H4'"},
      {"tone sine at 0 for 0.1 vol 2\n", "1: 'vol' must be 0..1"},
      {"tone sine at 0 for 0.1 wobble 3\n", "1: unknown option 'wobble'"},
      {"tone sine at x for 0.1\n", "1: 'at' needs a number"},
      {"tone sine at 0 for 0.1\npeak 0\n", "2: peak must be -40..-0.1 dBFS"},
      {"notes sine at 0\n", "1: notes needs at least one note"},
  };
  for (const Case& c : cases) {
    try {
      // Reached only if nothing was thrown. The failure is non-fatal, so the remaining cases still
      // run.
      parseRecipe(c.text, "x.sfx");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RecipeError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string("x.sfx:") + c.fault)) << c.text;
    }
  }
}

TEST(SfxRecipe, NotesSpreadByStepAndRenderAtThePeakLevel) {
  const Recipe r = parseRecipe("peak -12\nnotes sine A4 A5 at 0.1 step 0.2 for 0.1\n", "n.sfx");
  ASSERT_EQ(r.tones.size(), 2u);
  // The second note starts one step after the first: 0.1 + 1 * 0.2 = 0.3.
  EXPECT_DOUBLE_EQ(r.tones[1].start, 0.3);
  EXPECT_NEAR(r.tones[0].pitch, 440.0, 1e-9);
  EXPECT_NEAR(r.tones[1].pitch, 880.0, 1e-9);
  const music::StereoAudio a = render(r);
  // The last note ends at 0.3 + 0.1 = 0.4 s; the render is expected to run 0.01 s beyond that.
  EXPECT_NEAR(a.seconds(), 0.41, 1e-3);
  EXPECT_NEAR(20 * std::log10(a.peak()), -12.0, 0.01);
  EXPECT_EQ(a.left[static_cast<std::size_t>(0.05 * 48000)], 0.0f);  // before the first note
  EXPECT_EQ(render(r).left, a.left);                                // deterministic
}

TEST(SfxRecipe, TransposeShiftsEveryPitchAndGlide) {
  Recipe r = parseRecipe("tone sine for 0.1 pitch A4 to A5\nnotes square C4 at 0.1\n", "t.sfx");
  transpose(r, 12);
  EXPECT_NEAR(r.tones[0].pitch, 880.0, 1e-9);
  EXPECT_NEAR(r.tones[0].pitchEnd, 1760.0, 1e-9);
  // Shifts add up on the same recipe: +12 then -7 leaves C4 five semitones higher, at F4.
  transpose(r, -7);
  EXPECT_NEAR(r.tones[1].pitch, pitchOf("F4"), 1e-9);  // C5 down a fifth
}

struct Built {
  std::string_view name;
  double maxSeconds;
};

// Every effect the game plays was built, is short, and is audible but below full scale.
TEST(SfxBuilt, EveryEffectExistsShortAndNonSilent) {
  const Built limits[] = {{sound::Tick, 0.08},   {sound::Star, 0.5},   {sound::Click, 0.06},
                          {sound::Dialog, 0.25}, {sound::Award, 0.8},  {sound::Purchase, 0.5},
                          {sound::Fail, 1.4},    {sound::Success, 1.4}};
  // An effect added to sound::All without a limit here fails on this count.
  ASSERT_EQ(std::size(limits), std::size(sound::All));
  for (const Built& b : limits) {
    const std::string file = std::string(BC_GENERATED_DIR) + "/sfx/" + std::string(b.name) + ".wav";
    std::string error;
    const auto clip = AudioClip::load(file, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_LE(clip->length(), b.maxSeconds) << b.name;
    double sum = 0;
    float peak = 0;
    for (const float s : clip->samples()) {
      sum += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(s));
    }
    // Ten times the log of the mean square equals twenty times the log of the RMS, so -40 dB is an
    // RMS of 0.01. A silent clip gives minus infinity and fails the check below.
    const double rmsDb = 10 * std::log10(sum / static_cast<double>(clip->samples().size()));
    EXPECT_GT(rmsDb, -40.0) << b.name;
    EXPECT_LT(peak, 0.5f) << b.name;  // -6 dBFS at most: effects sit with the music
  }
}

// The fanfare and the stinger in each stage's key: as long as the plain ones, at another pitch.
TEST(SfxBuilt, EveryStageHasItsOwnFanfareAndStinger) {
  for (const std::string_view name : {sound::Success, sound::Fail}) {
    std::string error;
    const std::string dir = std::string(BC_GENERATED_DIR) + "/sfx/";
    const auto plain = AudioClip::load(dir + std::string(name) + ".wav", error);
    ASSERT_NE(plain, nullptr) << error;
    for (int stage = 1; stage <= 6; ++stage) {
      const std::string file = dir + std::string(name) + "_Stage" + std::to_string(stage) + ".wav";
      const auto keyed = AudioClip::load(file, error);
      ASSERT_NE(keyed, nullptr) << error;
      // Frames are compared exactly, so a keyed file even one frame longer or shorter than the
      // plain one fails.
      EXPECT_EQ(keyed->frames(), plain->frames()) << file;
    }
  }
}

}  // namespace
}  // namespace bc::sfx
