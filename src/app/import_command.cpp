/*
 * Turns the parsed options into one import request, runs it and maps the outcome to an exit code.
 * Tap files are read before the import starts, so an unreadable one ends the run early. Only the
 * scene name goes to stdout, so a script can capture it alone.
 */
#include "app/import_command.h"

#include <cstdio>

#include "import/song_import.h"
#include "platform/lang/catalogue.h"

namespace beatcar {

int runImport(const Options& opt, const std::filesystem::path& dataDir,
              const std::filesystem::path& assetDir) {
  songs::ImportRequest req;
  req.file = opt.importFile;
  req.theme = opt.theme;
  // A difficulty that does not parse falls back to Normal instead of failing.
  req.difficulty = songs::parseDifficulty(opt.difficulty).value_or(songs::Difficulty::Normal);
  if (opt.tempoFix == "half") req.tempoFactor = 0.5;
  if (opt.tempoFix == "double") req.tempoFactor = 2;
  std::string why;
  if (!opt.beatTaps.empty()) {
    auto taps = songs::readTimes(opt.beatTaps, why);
    if (!taps) {
      std::fprintf(stderr, "beatcar: %s\n", why.c_str());
      return 1;
    }
    req.beatTaps = std::move(*taps);
  }
  if (!opt.turnTaps.empty()) {
    req.turnTaps = songs::readTimes(opt.turnTaps, why);
    if (!req.turnTaps) {
      std::fprintf(stderr, "beatcar: %s\n", why.c_str());
      return 1;
    }
  }
  const songs::ImportResult r = songs::importSong(req, dataDir, assetDir);
  if (!r.ok) {
    // The reason is a game text; the terminal gets it in English where the catalogue has it.
    std::string poError;
    // poError is never shown: without a catalogue the reason is simply printed untranslated.
    const auto en = bc::Catalogue::loadPo(assetDir / "lang" / "en.po", poError);
    const std::string& reason = en ? en->translate(r.error) : r.error;
    std::fprintf(stderr, "beatcar: cannot import %s: %s\n", r.file.c_str(), reason.c_str());
    return 1;
  }
  std::fprintf(stderr, "beatcar: %.2f bpm, %d turns\n", r.bpm, r.turns);
  std::printf("%s\n", r.scene.c_str());
  return 0;
}

}  // namespace beatcar
