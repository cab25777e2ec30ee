// Importing a music file as a stage: read with a size limit, decode in a child process, find the
// beats, lay the turns, build the stage and store it with its music and description in the data
// dir. Every step that can fail runs before the first file is put in place, into a scratch folder
// that is removed afterwards, so a refused file changes nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/song_stage.h"

namespace songs {

struct ImportRequest {
  std::filesystem::path file;
  std::string theme = "stage1";
  Difficulty difficulty = Difficulty::Normal;
  // The player's fix of the tracker's tempo: 0.5 halves, 2 doubles.
  double tempoFactor = 1;
  // Taps along the beat (seconds of music), which set the grid instead of the tracker.
  std::vector<double> beatTaps;
  // The grid the player chose on the preview page: it replaces the tracker's outright.
  struct Grid {
    double period = 0, first = 0;
  };
  std::optional<Grid> grid;
  // "Tap your song": the player's turns (seconds of music) instead of the automatic ones.
  std::optional<std::vector<double>> turnTaps;
  // Laying a stored song again (another tempo, difficulty or theme): its scene and title stay,
  // and with them its record. Empty: a new song named after the file's bytes.
  std::string scene, title, sourceName;
};

// The request that lays the stored song `scene` again from its own copy in the data dir, with
// the theme and difficulty it has; nullopt when it is not there.
std::optional<ImportRequest> relayRequest(const std::filesystem::path& dataDir,
                                          const std::string& scene);

struct ImportResult {
  bool ok = false;
  std::string file;   // the file's name
  std::string error;  // why it was refused: a game text (Chinese; the catalogue translates it)
  std::string scene;
  double bpm = 0;
  int turns = 0;
};

ImportResult importSong(const ImportRequest& request, const std::filesystem::path& dataDir,
                        const std::filesystem::path& assetDir);

// Reads "seconds a line" files (tap scripts); blank lines and # comments are skipped.
std::optional<std::vector<double>> readTimes(const std::filesystem::path& file, std::string& error);

}  // namespace songs
