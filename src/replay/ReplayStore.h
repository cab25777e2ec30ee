// The replays the game keeps in the data dir's replays/ folder:
//   last.json                    the last run played (finished or not)
//   best-<stage>-<mode>.json     the best finished run of a stage and mode (Replay.h: betterRun)
// A best file this build cannot read (another version, a damaged file) is replaced by the next
// finished run; files are written whole and renamed (writeReplay), so a kill loses nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "replay/Replay.h"

namespace bc {
class Log;
}  // namespace bc

namespace replay {

std::filesystem::path replaysDir(const std::filesystem::path& dataDir);
std::filesystem::path lastFile(const std::filesystem::path& dataDir);
std::filesystem::path bestFile(const std::filesystem::path& dataDir, const std::string& stage,
                               const std::string& mode);

// Stores `run` as the last run and, when it beats the stored best, as the best. Failures are
// logged; the run's result stands either way.
void keepRun(const std::filesystem::path& dataDir, const Replay& run, bc::Log* log);

// The stored best of a stage and mode this build can play on this stage, or nothing.
std::optional<Replay> storedBest(const std::filesystem::path& dataDir, const std::string& stage,
                                 const std::string& mode, std::string_view version,
                                 std::string_view stageHash);

}  // namespace replay
