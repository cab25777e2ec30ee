// The player's songs in the data dir:
//
//   <data>/songs/music/Song<id>.ogg          the copy the game plays, at the game's rate
//   <data>/songs/stages/Song<id>.json        the stage scene (a scene folder of the game)
//   <data>/songs/descriptions/Song<id>.json  its description, with what the import found
//   <data>/songs/icons/Song<id>.png          its cover (asset "icons/Song<id>.png")
//   <data>/import/                           where a player may drop music files to import
//
// <id> is eight hex digits of a hash of the file's bytes, so importing the same file again
// replaces its stage and keeps its records ("Song<id>" in the preferences).
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace songs {

struct SongPaths {
  std::filesystem::path root;  // <data>/songs: an asset root of the game
  std::filesystem::path music, stages, descriptions, covers, dropFolder;
  explicit SongPaths(const std::filesystem::path& dataDir);
};

struct SongEntry {
  std::string scene;  // "Song<id>"
  std::string title;
  std::string theme;
  std::string difficulty;
  double bpm = 0;
  double period = 0;     // seconds a beat, as the stage was laid (bpm is rounded for show)
  double firstBeat = 0;  // seconds
  double seconds = 0;
};

std::string songSceneName(std::span<const std::byte> fileBytes);
// Whether a scene name is one of the player's songs ("Song" and eight hex digits).
bool isSongScene(const std::string& scene);
// The songs with a stage and a description, by title.
std::vector<SongEntry> listSongs(const std::filesystem::path& dataDir);
// Music files a player may import: those in ~/Music (one level down too) and the drop folder.
std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& dataDir,
                                                    const std::filesystem::path& home);

}  // namespace songs
