/*
 * Names the player's songs, finds the stored ones and looks for music files to import. A song's
 * name comes from its bytes, and listSongs pairs a description with a stage of the same stem.
 * Nothing is cached: each listing reads the folders anew, and a folder that is missing counts as
 * empty.
 */
#include "import/song_library.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/StageRecords.h"

namespace songs {

// The other song folders are built from root, and members are initialised in the order the header
// declares them, so root must stay declared first.
SongPaths::SongPaths(const std::filesystem::path& dataDir)
    : root(dataDir / "songs"),
      music(root / "music"),
      stages(root / "stages"),
      descriptions(root / "descriptions"),
      covers(root / "icons"),
      dropFolder(dataDir / "import") {}

std::string songSceneName(std::span<const std::byte> bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::byte b : bytes) {
    h ^= static_cast<std::uint8_t>(b);
    h *= 1099511628211ull;
  }
  char text[24];
  // Folding the high half into the low lets all 64 bits count in the eight digits; zero padding
  // keeps the length fixed.
  std::snprintf(text, sizeof text, "Song%08x", static_cast<unsigned>(h ^ (h >> 32)));
  return text;
}

bool isSongScene(const std::string& s) {
  return isSongStage(s);
}

std::vector<SongEntry> listSongs(const std::filesystem::path& dataDir) {
  const SongPaths paths(dataDir);
  std::vector<SongEntry> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(paths.descriptions, ec)) {
    const std::string scene = e.path().stem().string();
    if (e.path().extension() != ".json" || !isSongScene(scene)) continue;
    if (!std::filesystem::exists(paths.stages / (scene + ".json"))) continue;
    std::ifstream in(e.path());
    // With exceptions off, unreadable text comes back as a discarded value, which is no object.
    const auto d = nlohmann::json::parse(in, nullptr, false);
    if (!d.is_object()) continue;  // a damaged description hides its song, nothing more
    SongEntry s;
    s.scene = scene;
    // value() falls back to the default for an absent key but throws when the key holds another
    // type.
    try {
      s.title = d.value("title", scene);
      s.theme = d.value("theme", "");
      if (auto it = d.find("song"); it != d.end() && it->is_object()) {
        s.difficulty = it->value("difficulty", "");
        s.bpm = it->value("bpm", 0.0);
        s.seconds = it->value("seconds", 0.0);
        s.firstBeat = it->value("firstBeat", 0.0);
        // Without a stored period it follows from the tempo: 120 bpm gives 0.5 s. A tempo of 0
        // gives 0 instead of a division by zero.
        s.period = it->value("period", s.bpm > 0 ? 60 / s.bpm : 0.0);
      }
    } catch (const nlohmann::json::exception&) {
      continue;  // a value of the wrong type: damaged too
    }
    out.push_back(std::move(s));
  }
  std::sort(out.begin(), out.end(), [](const SongEntry& a, const SongEntry& b) {
    return a.title != b.title ? a.title < b.title : a.scene < b.scene;
  });
  return out;
}

namespace {

bool isMusicFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ogg" || ext == ".oga" || ext == ".wav" || ext == ".flac" || ext == ".mp3";
}

// The cap counts what `out` already holds, so it spans all folders of one search; the drop folder
// goes first and gets its places before ~/Music. At depth 0 subfolders are passed over.
void collect(const std::filesystem::path& dir, int depth, std::vector<std::filesystem::path>& out) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (out.size() >= 500) return;  // a page, not a catalogue
    if (e.is_directory(ec) && depth > 0)
      collect(e.path(), depth - 1, out);
    else if (e.is_regular_file(ec) && isMusicFile(e.path()))
      out.push_back(e.path());
  }
}

}  // namespace

std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& dataDir,
                                                    const std::filesystem::path& home) {
  std::vector<std::filesystem::path> out;
  collect(SongPaths(dataDir).dropFolder, 0, out);
  // An empty home would turn this into a relative "Music" under the working directory.
  if (!home.empty()) collect(home / "Music", 1, out);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.filename() != b.filename() ? a.filename() < b.filename() : a < b;
  });
  return out;
}

}  // namespace songs
