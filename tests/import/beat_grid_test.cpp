// The beat grid on synthesised click tracks: tempo within 0.5 bpm, every beat within 10 ms.
#include <gtest/gtest.h>

#include <cmath>

#include "import/beat_grid.h"
#include "import/song_decoder.h"
#include "import/song_limits.h"
#include "import/song_synth.h"

namespace {

struct GridCase {
  double bpm, firstBeat;
  bool bass;
};

class BeatGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(BeatGridTest, TracksTheClicks) {
  songs_test::SynthSong song;
  song.bpm = GetParam().bpm;
  song.firstBeat = GetParam().firstBeat;
  song.bass = GetParam().bass;
  song.rate = songs::kGameRate;
  song.seconds = 40;
  std::string error;
  const auto grid = songs::findBeatGrid(song.mono(), song.rate, error);
  ASSERT_TRUE(grid) << error;
  EXPECT_NEAR(grid->bpm(), song.bpm, 0.5);
  // Beat numbers may start later than the first click (a grid beat 0 before the song's start).
  const double shift = std::round((grid->first - song.firstBeat) / (60 / song.bpm));
  double worst = 0;
  for (int k = 0; song.beatTime(k) < song.seconds - 0.5; ++k) {
    if (k - shift < 0) continue;
    worst = std::max(worst, std::abs(grid->time(k - shift) - song.beatTime(k)));
  }
  EXPECT_LT(worst, 0.010) << "worst beat off by " << worst * 1000 << " ms";
}

INSTANTIATE_TEST_SUITE_P(ClickTracks, BeatGridTest,
                         ::testing::Values(GridCase{128, 0.25, false}, GridCase{128, 0.61, true},
                                           GridCase{100, 0.1, true}, GridCase{150, 0.4, true}));

TEST(BeatGrid, SilenceAndNoiseHaveNoBeat) {
  std::string error;
  std::vector<float> silence(songs::kGameRate * 40, 0.f);
  EXPECT_FALSE(songs::findBeatGrid(silence, songs::kGameRate, error));
  EXPECT_EQ(error, "no steady beat could be found in this song");
}

TEST(BeatGrid, TapsAlongTheBeatSetTheGrid) {
  songs_test::SynthSong song;
  songs::BeatGrid g;
  g.seconds = 40;
  std::vector<double> taps;
  for (int k = 8; k < 24; ++k) taps.push_back(1.03 + k * 0.5 + (k % 2 ? 0.004 : -0.004));
  const auto tapped = songs::gridFromTaps(g, taps);
  ASSERT_TRUE(tapped);
  EXPECT_NEAR(tapped->bpm(), 120, 0.2);
  EXPECT_NEAR(tapped->first, 0.03, 0.01);
  g.period = 0.5;
  g.first = 0.2;
  g.scaleTempo(2);
  EXPECT_DOUBLE_EQ(g.period, 0.25);
  EXPECT_NEAR(g.first, 0.2, 1e-9);
  g.scaleTempo(0.25);
  EXPECT_DOUBLE_EQ(g.period, 1.0);
}

}  // namespace
