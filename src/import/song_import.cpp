/*
 * Carries one music file through to a playable stage in the data folder, and can rebuild the
 * request for a song already there. importSong reads the file, has it decoded in a child process,
 * finds and adjusts the beat grid, lays the turns, builds the stage and draws its cover. The
 * results are written to a scratch folder and renamed into place at the end, so a failure before
 * that leaves the installed songs as they were. relayRequest makes a new request from a stored
 * description and music copy, to go through importSong again under the same scene name.
 */
#include "import/song_import.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "import/beat_grid.h"
#include "import/isolated_decode.h"
#include "import/song_cover.h"
#include "import/song_library.h"
#include "import/song_limits.h"

namespace songs {

namespace {

// Removes the scratch folder on every way out.
struct Scratch {
  std::filesystem::path dir;
  // The error-code form keeps a failed removal from throwing out of a destructor.
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

bool writeJson(const std::filesystem::path& file, const nlohmann::json& j) {
  std::ofstream out(file, std::ios::trunc);
  out << j.dump(1) << "\n";
  // Flushed before the stream is tested, so a full disk gives false here and does not pass
  // unnoticed when the stream closes.
  return static_cast<bool>(out.flush());
}

// Every string value equal to `from` in the tree becomes `to`.
void replaceText(nlohmann::json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    if (j.get_ref<const std::string&>() == from) j = to;
  } else if (j.is_structured()) {
    // Visits array elements and object values, not keys. Only a string equal as a whole is
    // replaced.
    for (auto& v : j) replaceText(v, from, to);
  }
}

std::string titleOf(const std::filesystem::path& file) {
  std::string t = file.stem().string();
  if (t.size() > 60) {
    // The cut may fall inside a UTF-8 character, so its trailing bytes go first and then its lead
    // byte. A character that ends exactly at the cut goes too: a long name in three-byte
    // characters keeps 19 of them, 57 bytes.
    t.resize(60);
    while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
    if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
  }
  return t.empty() ? "song" : t;
}

}  // namespace

std::optional<std::vector<double>> readTimes(const std::filesystem::path& file,
                                             std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::vector<double> out;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream ss(line);
    std::string word;
    if (!(ss >> word) || word[0] == '#') continue;
    try {
      std::size_t used = 0;
      const double t = std::stod(word, &used);
      // Only the first word of a line is read, and it has to be a number as a whole: "1.5x" is
      // refused. The form !(t >= 0) also catches NaN. The throw joins the path that stod's own
      // failures take.
      if (used != word.size() || !(t >= 0) || t > kMaxSeconds) throw std::invalid_argument("");
      out.push_back(t);
    } catch (const std::exception&) {
      error = file.string() + ":" + std::to_string(n) + ": not a time in seconds: " + word;
      return std::nullopt;
    }
    if (out.size() > 20000) {
      error = file.string() + ": more taps than a song can hold";
      return std::nullopt;
    }
  }
  // Taps may be listed in any order; equal times are kept.
  std::sort(out.begin(), out.end());
  return out;
}

ImportResult importSong(const ImportRequest& req, const std::filesystem::path& dataDir,
                        const std::filesystem::path& assetDir) {
  ImportResult r;
  const std::string name = req.file.filename().string();
  auto fail = [&](const std::string& why) {
    r.ok = false;
    r.file = name;
    r.error = why;
    return r;
  };

  std::error_code ec;
  if (!std::filesystem::is_regular_file(req.file, ec)) return fail("找不到这个文件");
  const auto size = std::filesystem::file_size(req.file, ec);
  if (ec) return fail("文件无法读取");
  if (size == 0) return fail("文件是空的");
  if (size > kMaxFileBytes) return fail("文件超过 256 MB");
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  {
    std::ifstream in(req.file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, as when the file shrinks after its size was taken, is refused here.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return fail("文件无法读取");
  }
  // A valid scene name in the request is kept, so laying a song again replaces its files;
  // otherwise a name is made from the bytes.
  const std::string scene = isSongScene(req.scene) ? req.scene : songSceneName(bytes);

  const SongPaths paths(dataDir);
  // Lies in the data folder because a rename cannot cross file systems. The process id keeps two
  // running games apart, and a leftover folder with the same id is cleared first.
  Scratch scratch{paths.root / (".partial-" + std::to_string(::getpid()))};
  std::filesystem::remove_all(scratch.dir, ec);
  std::filesystem::create_directories(scratch.dir, ec);
  if (ec) return fail("无法写入数据文件夹");
  const auto ogg = scratch.dir / (scene + ".ogg");

  ChildResult decoded = decodeIsolated(bytes, ogg);
  bytes = {};
  if (!decoded.ok) return fail(decoded.error);

  std::string why;
  auto grid = findBeatGrid(decoded.mono, kGameRate, why);
  decoded.mono = {};
  if (!grid) return fail(why);
  // The adjustments apply in order: the tempo factor, then the beat taps, which start from the
  // scaled grid, and last a given grid, whose period and first beat override both.
  if (req.tempoFactor != 1) grid->scaleTempo(req.tempoFactor);
  if (!req.beatTaps.empty()) {
    auto tapped = gridFromTaps(*grid, req.beatTaps);
    if (!tapped) return fail("跟拍的点击没有稳定的节奏");
    grid = tapped;
  }
  if (req.grid) {
    // Periods from 0.2 to 1.5 seconds pass. The negated form also refuses NaN.
    if (!(req.grid->period >= 60.0 / 300 && req.grid->period <= 60.0 / 40))
      return fail("选定的速度不在 40 到 300 BPM 之间");
    grid->period = req.grid->period;
    // Moves the first beat by whole periods into the first one: 1.3 with a period of 0.5 becomes
    // 0.3, and so does -0.2.
    grid->first = req.grid->first - std::floor(req.grid->first / grid->period) * grid->period;
  }

  BuiltStage built;
  try {
    Layout layout =
        req.turnTaps ? layTappedTurns(*grid, *req.turnTaps) : layTurns(*grid, req.difficulty);
    built = buildSongStage(scene, req.title.empty() ? titleOf(req.file) : req.title, *grid,
                           std::move(layout), req.theme, assetDir);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // Kept with the stage; relayRequest later reads "file" and "difficulty" from here. The bpm is
  // rounded to two decimals, while the period keeps its full precision.
  built.description["song"] = {
      {"file", req.sourceName.empty() ? name : req.sourceName},
      {"bpm", std::round(grid->bpm() * 100) / 100},
      {"period", grid->period},
      {"firstBeat", grid->first},
      {"seconds", grid->seconds},
      {"difficulty", req.turnTaps ? "tapped" : difficultyName(req.difficulty)},
      {"droppedTurns", built.droppedTurns}};

  // The song's own cover replaces the theme's on its start page.
  const auto cover = scratch.dir / (scene + ".png");
  std::string coverError;
  if (!bc::writePng(
          cover,
          drawSongCover(*grid, built.description, themeCoverPicture(built.description, assetDir)),
          coverError))
    return fail("无法写入数据文件夹（磁盘满了？）");
  // Has to happen before the stage is written below, or the stored scene would still name the
  // theme's cover.
  replaceText(built.scene, built.themeCover, "icons/" + scene + ".png");

  const auto stage = scratch.dir / (scene + ".json");
  const auto description = scratch.dir / (scene + ".description.json");
  if (!writeJson(stage, built.scene) || !writeJson(description, built.description))
    return fail("无法写入数据文件夹（磁盘满了？）");
  for (const auto& dir : {paths.music, paths.stages, paths.descriptions, paths.covers})
    std::filesystem::create_directories(dir, ec);
  // The description goes last: a song is listed only once its music and stage are in place.
  std::filesystem::rename(ogg, paths.music / (scene + ".ogg"), ec);
  // Each rename runs only if the one before it worked, so `ec` still holds the first failure when
  // it is tested.
  if (!ec) std::filesystem::rename(cover, paths.covers / (scene + ".png"), ec);
  if (!ec) std::filesystem::rename(stage, paths.stages / (scene + ".json"), ec);
  if (!ec) std::filesystem::rename(description, paths.descriptions / (scene + ".json"), ec);
  if (ec) return fail("无法写入数据文件夹");

  r.ok = true;
  r.scene = scene;
  r.bpm = grid->bpm();
  r.turns = static_cast<int>(built.description["turns"].size());
  return r;
}

}  // namespace songs

namespace songs {

std::optional<ImportRequest> relayRequest(const std::filesystem::path& dataDir,
                                          const std::string& scene) {
  if (!isSongScene(scene)) return std::nullopt;
  const SongPaths paths(dataDir);
  std::ifstream in(paths.descriptions / (scene + ".json"));
  // Parses without exceptions: a missing or broken file gives a discarded value, which fails the
  // is_object test below.
  const auto d = nlohmann::json::parse(in, nullptr, false);
  if (!d.is_object() || !std::filesystem::exists(paths.music / (scene + ".ogg")))
    return std::nullopt;
  ImportRequest r;
  // The stored copy serves as the source, so the player's own file is not needed again. importSong
  // reads it whole before putting a new copy in its place.
  r.file = paths.music / (scene + ".ogg");
  r.scene = scene;
  try {
    r.title = d.value("title", scene);
    r.theme = d.value("theme", "stage1");
    if (auto it = d.find("song"); it != d.end() && it->is_object()) {
      // A word that parseDifficulty does not know falls back to normal.
      r.difficulty =
          parseDifficulty(it->value("difficulty", "normal")).value_or(Difficulty::Normal);
      // Carries the first file name along; without it importSong would record the name of the
      // stored copy.
      r.sourceName = it->value("file", "");
    }
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a damaged description
  }
  return r;
}

}  // namespace songs
