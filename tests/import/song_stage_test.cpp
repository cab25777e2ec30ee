// Laying turns on a song and building its stage with the stage builder.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/beat_grid.h"
#include "import/song_limits.h"
#include "import/song_stage.h"
#include "import/song_synth.h"

namespace {

// 128 bpm, 60 s, a held chord over beats 64..72.
const songs::BeatGrid& heldSongGrid() {
  // Built once, on the first call, and shared by the tests here. If no beat grid is found, the
  // failure is recorded and an empty grid returned, so the empty optional is never dereferenced.
  static const songs::BeatGrid grid = [] {
    songs_test::SynthSong song;
    song.rate = songs::kGameRate;
    song.seconds = 60;
    // A beat lasts 60 / 128 = 0.46875 s, so the chord sounds from 0.25 + 64 * 0.46875 = 30.25 s to
    // 34 s.
    song.holdFrom = 64;
    song.holdTo = 72;
    std::string error;
    auto g = songs::findBeatGrid(song.mono(), song.rate, error);
    EXPECT_TRUE(g) << error;
    return g.value_or(songs::BeatGrid{});
  }();
  return grid;
}

TEST(LayTurns, DensityGrowsWithDifficultyAndGapsHold) {
  const auto& g = heldSongGrid();
  std::size_t previous = 0;
  // The order matters: each difficulty must lay more turns than the one before it, while its
  // smallest allowed gap in seconds shrinks.
  for (auto [d, minGap] :
       {std::pair{songs::Difficulty::Easy, 0.8}, std::pair{songs::Difficulty::Normal, 0.45},
        std::pair{songs::Difficulty::Hard, 0.32}}) {
    const songs::Layout l = songs::layTurns(g, d);
    EXPECT_GT(l.turns.size(), previous) << songs::difficultyName(d);
    previous = l.turns.size();
    ASSERT_TRUE(std::is_sorted(l.turns.begin(), l.turns.end()));
    for (std::size_t i = 1; i < l.turns.size(); ++i)
      EXPECT_GE(g.time(l.turns[i]) - g.time(l.turns[i - 1]), minGap - 1e-9)
          << songs::difficultyName(d) << " turns " << l.turns[i - 1] << " " << l.turns[i];
    EXPECT_GE(g.time(l.turns.front()), 2.0);
    EXPECT_LT(l.trigger, l.ending);
    EXPECT_LT(g.time(l.ending) + 4, g.seconds);
    EXPECT_EQ(l.stars.size(), 3u);
  }
}

TEST(LayTurns, AHeldChordBecomesASlideAndCheckpointsSplitTheRun) {
  const auto& g = heldSongGrid();
  const songs::Layout l = songs::layTurns(g, songs::Difficulty::Normal);
  ASSERT_EQ(l.slides.size(), 1u);
  const songs::Slide s = l.slides[0];
  // The range 62.49 to 64.51 lets the slide start on beat 63 or 64.
  EXPECT_NEAR(s.start, 63.5, 1.01);  // the press on the chord's first beat
  EXPECT_LE(s.end, 72);
  // Both comparisons are strict, so turns on the slide's own start and end are not counted.
  const auto inside = std::count_if(l.turns.begin(), l.turns.end(),
                                    [&](double t) { return t > s.start && t < s.end; });
  EXPECT_EQ(inside, 1);
  ASSERT_EQ(l.checkpoints.size(), 2u);
  // The checkpoints belong near the thirds of the run: with turns from beat 4 to 124 they would be
  // due at 44 and 84, within 4 beats.
  const double a = l.turns.front(), b = l.turns.back();
  EXPECT_NEAR(l.checkpoints[0], a + (b - a) / 3, 4);
  EXPECT_NEAR(l.checkpoints[1], a + 2 * (b - a) / 3, 4);
}

TEST(BuildSongStage, EveryThemeBuildsAPlayableStage) {
  const auto& g = heldSongGrid();
  const auto themes = songs::themeNames(BC_ASSET_DIR);
  ASSERT_GE(themes.size(), 6u);
  for (const auto& theme : themes) {
    const auto built =
        songs::buildSongStage("Song0000abcd", "test", g,
                              songs::layTurns(g, songs::Difficulty::Hard), theme, BC_ASSET_DIR);
    EXPECT_EQ(built.description["theme"], theme);
    EXPECT_GE(built.description["turns"].size(), 40u) << theme;
    EXPECT_LE(built.droppedTurns, 10) << theme;
    EXPECT_TRUE(built.scene.contains("objects")) << theme;
  }
  EXPECT_THROW(
      songs::buildSongStage("Song0000abcd", "t", g, songs::layTurns(g, songs::Difficulty::Easy),
                            "nosuchtheme", BC_ASSET_DIR),
      std::runtime_error);
}

TEST(BuildSongStage, TappedTurnsBecomeTheStagesTurns) {
  const auto& g = heldSongGrid();
  // Taps a little off the beat, as a hand taps: they stay where they were tapped.
  std::vector<double> taps;
  // Even beats are tapped 20 ms early and odd ones 12 ms late: beat 6 early, beat 9 late.
  for (int k = 6; k < 100; k += 3) taps.push_back(g.time(k) + (k % 2 ? 0.012 : -0.02));
  const auto built = songs::buildSongStage("Song0000abcd", "test", g,
                                           songs::layTappedTurns(g, taps), "stage2", BC_ASSET_DIR);
  const auto turns = built.description["turns"].get<std::vector<double>>();
  ASSERT_EQ(turns.size(), taps.size());
  // Turns are stored in beats, so they go back through the grid to seconds. The 5 ms tolerance is
  // below both tap offsets, so a turn snapped to its beat would fail.
  for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_NEAR(g.time(turns[i]), taps[i], 0.005) << i;
  EXPECT_EQ(built.droppedTurns, 0);
}

}  // namespace
