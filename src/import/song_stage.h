// From a song's beat grid to a stage: the turns laid on it (automatically or from the player's
// taps), the theme's look, and the stage built by the stage builder, as the build does it.
//
// Automatic laying: turns go on the strongest beats and attacks of each bar, as many a bar as
// the difficulty asks and never closer than it allows; a sustained section (loud, with no attack
// for a bar) becomes a slide held from its first beat; checkpoints stand in the first free spot
// near one and two thirds of the way; three stars wait on the longest straights of each third.
// The builder is the judge of what is playable: a turn it refuses (a corner too tight for the
// theme's speed, say) is dropped and the stage built again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/beat_grid.h"

namespace songs {

enum class Difficulty { Easy, Normal, Hard };
std::optional<Difficulty> parseDifficulty(const std::string& name);
const char* difficultyName(Difficulty d);

struct Slide {
  double start = 0, end = 0;  // beats
};

struct Layout {
  std::vector<double> turns;  // beats
  std::vector<Slide> slides;
  std::vector<double> checkpoints;
  std::vector<double> stars;
  double trigger = 0, ending = 0;
};

Layout layTurns(const BeatGrid& grid, Difficulty difficulty);
// The player's taps (seconds of music) as turns, on the grid's beats to a 1/100 beat.
Layout layTappedTurns(const BeatGrid& grid, const std::vector<double>& taps);

// The themes a song may take: the shipped stage descriptions, by file stem ("stage1", ...).
std::vector<std::string> themeNames(const std::filesystem::path& assetDir);
// The theme's stage title, or its name when the description cannot be read.
std::string themeTitle(const std::string& theme, const std::filesystem::path& assetDir);

struct BuiltStage {
  nlohmann::json description;  // as stored beside the song
  nlohmann::json scene;        // the stage scene the game loads
  int droppedTurns = 0;        // turns the builder refused
  std::string themeCover;      // the theme's cover picture on the start page (asset name)
};

// Builds the stage `scene` for the song `music` (music/<music>.ogg) with the theme's look;
// throws std::runtime_error with a reason when no playable stage comes out.
BuiltStage buildSongStage(const std::string& scene, const std::string& title, const BeatGrid& grid,
                          Layout layout, const std::string& theme,
                          const std::filesystem::path& assetDir);

}  // namespace songs
