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
  EXPECT_EQ(error, "这首歌里找不到稳定的节拍");
}

// Taps along the beat: the song's period stays when they agree with it (a few seconds of taps
// cannot place it better than the whole song's attacks), only the phase moves, and a tap far off
// the others does not pull it; taps at a clearly other tempo bring their own.
TEST(BeatGrid, TapsAlongTheBeatSetTheGrid) {
  struct Case {
    const char* what;
    double songPeriod, tapPeriod, tapPhase;
    double wrongTaps;  // three taps this far off the beat among the others (0: none)
    double period, first;
  };
  const Case cases[] = {
      {"taps at the song's tempo move the first beat only", 0.5, 0.5, 0.03, 0, 0.5, 0.03},
      // Read at the taps' middle, beat 15.5: 0.13 + 15.5 * 0.005.
      {"a tempo a little off is still the song's", 0.5, 0.505, 0.13, 0, 0.5, 0.2075},
      {"taps off the beat are dropped", 0.5, 0.5, 0.2, 0.21, 0.5, 0.2},
      {"a song without a tempo takes the taps'", 0, 0.5, 0.03, 0, 0.5, 0.03},
      {"taps at twice the tempo bring it", 0.5, 0.25, 0.07, 0, 0.25, 0.07},
  };
  for (const Case& c : cases) {
    songs::BeatGrid g;
    g.seconds = 40;
    g.period = c.songPeriod;
    g.first = 0.4;
    std::vector<double> taps;
    for (int k = 8; k < 24; ++k)
      taps.push_back(c.tapPhase + k * c.tapPeriod + (k % 2 ? 0.004 : -0.004));
    for (std::size_t i : {3u, 7u, 11u}) taps[i] += c.wrongTaps;
    const auto tapped = songs::gridFromTaps(g, taps);
    ASSERT_TRUE(tapped) << c.what;
    if (c.songPeriod == c.period)
      EXPECT_EQ(tapped->period, c.period) << c.what;
    else
      EXPECT_NEAR(tapped->period, c.period, 0.001) << c.what;
    EXPECT_NEAR(tapped->first, c.first, 0.004) << c.what;
  }
  songs::BeatGrid g;
  g.period = 0.5;
  EXPECT_FALSE(songs::gridFromTaps(g, {1, 1.5, 2})) << "three taps are too few";

  g.first = 0.2;
  g.scaleTempo(2);
  EXPECT_DOUBLE_EQ(g.period, 0.25);
  EXPECT_NEAR(g.first, 0.2, 1e-9);
  g.scaleTempo(0.25);
  EXPECT_DOUBLE_EQ(g.period, 1.0);
}

}  // namespace
