/*
 * Renders a short score to audio and checks it at each stage from samples in memory to files on
 * disk. The fixture tests parse the same two-bar score, render it with the soundfont, and then
 * inspect the samples, the encoded files or the mastered loudness. A parameterised suite decodes
 * the tracks the build has already produced and compares fresh measurements with the figures
 * stored beside them. The last test starts the command-line renderer as a separate process and
 * judges it by its exit status, output and files. Files the tests write go into a scratch folder
 * that exists for one test.
 */
#include "music/synth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "music/encode.h"
#include "music/master.h"
#include "music/score.h"
#include "support/scratch.h"

namespace bc::music {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Two bars at 120 bpm (4 s) plus a 1 s tail: a kick on every beat under a held chord.
constexpr const char* kTwoBars = R"(tempo 120
tail 1
track keys  program 4 channel 1
track drums program 0 channel 10
pattern chords
  C4+E4+G4:4 A3+C4+E4:4
end
pattern beat
  kick x...x...x...x...
  hat  ..x...x...x...x.
end
section a 2
  keys chords
  drums beat
end
arrange a
)";

// Covers the half-open range from `from` up to but not including `to`. The range must not be
// empty, since the mean would then divide zero by zero, and `to` must not exceed the sample count.
double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class ScoreRender : public ::testing::Test {
 protected:
  // The folder is named after the running test and emptied here, so leftovers of an earlier run
  // cannot satisfy a file check.
  void SetUp() override { dir_ = bctest::testScratchDir("music_render"); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(ScoreRender, TwoBarsGiveAudibleAudioOfTheScoreLength) {
  const Score score = parse_score(kTwoBars, "two.score");
  const StereoAudio audio = render_score(score, BC_SOUNDFONT);
  ASSERT_EQ(audio.sample_rate, 48000);
  // Eight beats at 120 bpm last 4 s and the tail adds 1 s, so 5 s at 48000 frames a second give
  // 240000 frames.
  EXPECT_EQ(audio.frames(), 5u * 48000);
  // The beat loop below indexes both channels with the same ranges, so unequal lengths have to
  // stop the test here.
  ASSERT_EQ(audio.right.size(), audio.left.size());

  // Sound from beat 0 on (no lead-in), through the music, fading in the tail; no clipping.
  const std::size_t beat = 24000;
  EXPECT_GT(rms(audio.left, 0, 2400), 1e-3) << "nothing in the first 50 ms";
  // A beat is half a second, or 24000 frames, so the eight windows cover frames 0 to 192000 and
  // leave out the tail.
  for (std::size_t b = 0; b < 8; ++b) {
    EXPECT_GT(rms(audio.left, b * beat, (b + 1) * beat), 1e-2) << "beat " << b;
    EXPECT_GT(rms(audio.right, b * beat, (b + 1) * beat), 1e-2) << "beat " << b;
  }
  // The last 4800 frames are 100 ms. Their level must be under a tenth of the music's, which is a
  // drop of more than 20 dB.
  EXPECT_LT(rms(audio.left, audio.frames() - 4800, audio.frames()),
            rms(audio.left, 0, 8 * beat) / 10);
  EXPECT_LT(audio.peak(), 1.0f);
}

TEST_F(ScoreRender, OggAndWavFilesHoldTheRenderedAudio) {
  const StereoAudio audio = render_score(parse_score(kTwoBars, "two.score"), BC_SOUNDFONT);
  write_ogg(audio, path("two.ogg"));
  write_wav(audio, path("two.wav"));

  OggVorbis_File vf;
  ASSERT_EQ(ov_fopen(path("two.ogg").c_str(), &vf), 0);
  // The decoder state lives on the stack, so the deleter is ov_clear rather than delete. It is
  // taken over only after a successful open, and it also closes the file when a later ASSERT
  // returns early.
  const std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> owner(&vf, ov_clear);
  const vorbis_info* info = ov_info(&vf, -1);
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->rate, 48000);
  EXPECT_EQ(ov_pcm_total(&vf, -1), static_cast<ogg_int64_t>(audio.frames()));
  // Decoded level matches the rendered one (lossy, so only roughly).
  double sum = 0;
  long frames = 0;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // Returns the frames decoded per channel, 0 at the end and a negative value on error. The
    // buffers behind pcm belong to the decoder, so each block is summed before the next call.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    ASSERT_GE(n, 0);
    if (n == 0) break;
    // Only the left channel is summed, because the comparison below is with the left channel of
    // the render.
    for (long i = 0; i < n; ++i) sum += static_cast<double>(pcm[0][i]) * pcm[0][i];
    frames += n;
  }
  EXPECT_EQ(frames, static_cast<long>(audio.frames()));
  EXPECT_NEAR(std::sqrt(sum / frames), rms(audio.left, 0, audio.frames()),
              0.1 * rms(audio.left, 0, audio.frames()));

  // A 44-byte header, then two channels of two bytes each per frame: 44 + 240000 * 4 = 960044
  // bytes.
  EXPECT_EQ(fs::file_size(path("two.wav")), 44 + audio.frames() * 4);
}

TEST_F(ScoreRender, MasteringReachesTheLoudnessUnderTheTruePeakCeiling) {
  // Quiet and loud starting points both end at the target.
  for (const double gain : {0.05, 3.0}) {
    SCOPED_TRACE(gain);
    // Swaps the six characters of "tail 1" for the same directive followed by a gain line, for
    // example "gain 0.050000". Both temporaries hold the same text, so the position found in one
    // is valid in the other.
    const std::string text = std::string(kTwoBars).replace(std::string(kTwoBars).find("tail 1"), 6,
                                                           "tail 1\ngain " + std::to_string(gain));
    StereoAudio audio = render_score(parse_score(text, "two.score"), BC_SOUNDFONT);
    // Has to be measured first, because master changes the audio in place.
    const Loudness before = measure(audio);
    const Loudness after = master(audio);
    // Without this distance from the target, a master that did nothing could still pass the checks
    // below.
    EXPECT_GT(std::abs(before.integratedLufs + 14), 2) << "the render starts off the target";
    EXPECT_NEAR(after.integratedLufs, -14, 0.3);
    EXPECT_LE(after.truePeakDbtp, -1.5 + 0.05);
    // Measuring the buffer again proves that the returned figures describe the audio master left
    // behind.
    EXPECT_NEAR(measure(audio).integratedLufs, after.integratedLufs, 1e-9);
  }
}

// Every track of the game, as the build shipped it: decoded, measured, and the figures written
// beside it match. One case a track, so the tracks are measured side by side.
std::vector<std::string> shippedTracks() {
  std::vector<std::string> names;
  const fs::path dir = fs::path(BC_GENERATED_DIR) / "music";
  // This runs while the parameterised tests are being set up, so a missing folder gives an empty
  // list instead of an exception.
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".ogg") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the order of the test cases stable.
  std::sort(names.begin(), names.end());
  return names;
}

// With no tracks the parameterised suite below has no cases and cannot fail, so the count is
// checked separately.
TEST(ShippedMusic, TheBuildRenderedTheTracks) {
  EXPECT_GE(shippedTracks().size(), 6u);
}

class ShippedTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedTrack, MeasuresMinus14LufsUnderMinus1Dbtp) {
  const fs::path track = fs::path(BC_GENERATED_DIR) / "music" / (GetParam() + ".ogg");
  const Loudness l = measure(read_ogg(track.string()));
  EXPECT_NEAR(l.integratedLufs, -14, 1);
  EXPECT_LT(l.truePeakDbtp, -1);
  // Not muffled: the band above 2 kHz carries a fair share of the energy.
  EXPECT_GT(l.highBandDb, -20);
  // replace_extension edits the path it is called on, hence the copy. A track "x.ogg" leads to
  // "x.loudness.json".
  std::ifstream in(fs::path(track).replace_extension(".loudness.json"));
  ASSERT_TRUE(in) << "no loudness figures beside the track";
  std::stringstream text;
  text << in.rdbuf();
  char lufs[64];
  // The figure is compared as text with two decimals, so a measured -14.034 must appear in the
  // file as -14.03.
  std::snprintf(lufs, sizeof lufs, "\"integrated_lufs\": %.2f", l.integratedLufs);
  EXPECT_THAT(text.str(), HasSubstr(lufs));
  // This match includes line breaks and indentation, so changing the layout of the JSON breaks it
  // even when the values stay the same.
  EXPECT_THAT(text.str(),
              HasSubstr("\"sections\": [\n    {\"name\": \"intro\", \"start_s\": 0.00"));
}

// File stems become test names, which googletest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTrack, ::testing::ValuesIn(shippedTracks()),
                         [](const auto& info) { return info.param; });

// The score is parsed outside the EXPECT_THROW, so a parse error cannot pass for the expected one.
TEST_F(ScoreRender, MissingSoundfontIsAnError) {
  const Score score = parse_score(kTwoBars, "two.score");
  EXPECT_THROW(render_score(score, path("missing.sf2")), std::runtime_error);
}

// The command-line tool as the build runs it.
int run(const std::string& command, std::string& output) {
  // Callers reuse one string for several runs, so the previous output has to go.
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) output += buf;
  // This is the wait status, not the plain exit code. It is 0 only after a normal exit with code
  // 0, so callers compare it with 0 and nothing else.
  return pclose(pipe);
}

TEST_F(ScoreRender, ToolWritesBeatsAndAudioAndRejectsBadScores) {
  // The temporary stream closes at the end of the statement, so the whole score is on disk before
  // the tool starts.
  std::ofstream(path("two.score")) << kTwoBars;
  std::string out;
  ASSERT_EQ(run(std::string(BC_SCORE_RENDER) + " " + path("two.score") + " -o " + path("two.ogg") +
                    " --beats " + path("two.beats") + " --soundfont " + BC_SOUNDFONT,
                out),
            0)
      << out;
  EXPECT_GT(fs::file_size(path("two.ogg")), 1000u);
  std::ifstream beats(path("two.beats"));
  std::vector<double> times;
  for (double t; beats >> t;) times.push_back(t);
  // Multiples of 0.5 are exact in binary, so the vectors can be compared without a tolerance. The
  // tail adds no beats.
  EXPECT_EQ(times, (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}));

  std::ofstream(path("bad.score")) << "tempo 120\ntrack keys program 0 channel 1\nbogus 1\n";
  EXPECT_NE(
      run(std::string(BC_SCORE_RENDER) + " " + path("bad.score") + " -o " + path("bad.ogg"), out),
      0);
  EXPECT_THAT(out, HasSubstr(path("bad.score") + ":3: unknown directive 'bogus'"));
  // A rejected score must not leave an output file behind.
  EXPECT_FALSE(fs::exists(path("bad.ogg")));
}

}  // namespace
}  // namespace bc::music
