/*
 * Writes a run to the last-run file, then lets a finished one compete for the best file of its
 * stage and mode. keepRun looks up its rival through storedBest with the run's own version and
 * stage hash, so a best turned down there counts as none and is overwritten. Both get the path
 * from bestFile, which keeps writer and reader on the same file.
 */
#include "replay/ReplayStore.h"

#include "platform/log/log.h"

namespace replay {

std::filesystem::path replaysDir(const std::filesystem::path& dataDir) {
  return dataDir / "replays";
}

std::filesystem::path lastFile(const std::filesystem::path& dataDir) {
  return replaysDir(dataDir) / "last.json";
}

std::filesystem::path bestFile(const std::filesystem::path& dataDir, const std::string& stage,
                               const std::string& mode) {
  // A stage opened by path has slashes in its name; the file name keeps only its stem.
  return replaysDir(dataDir) /
         ("best-" + std::filesystem::path(stage).stem().string() + "-" + mode + ".json");
}

void keepRun(const std::filesystem::path& dataDir, const Replay& run, bc::Log* log) {
  std::string error;
  // A failed write here is only logged; a finished run can still become the best.
  if (!writeReplay(lastFile(dataDir), run, error) && log) log->error("replay: " + error);
  if (!run.finished()) return;
  const auto best = bestFile(dataDir, run.stage, run.mode);
  std::string why;
  const auto stored = std::filesystem::exists(best)
                          ? storedBest(dataDir, run.stage, run.mode, run.version, run.stageHash)
                          : std::nullopt;
  if (stored && !betterRun(run, *stored)) return;
  if (!writeReplay(best, run, error)) {
    if (log) log->error("replay: " + error);
    return;
  }
  if (log) log->info("replay: a new best run of " + run.stage + " (" + run.mode + ")");
}

std::optional<Replay> storedBest(const std::filesystem::path& dataDir, const std::string& stage,
                                 const std::string& mode, std::string_view version,
                                 std::string_view stageHash) {
  std::string error;
  auto r = loadReplay(bestFile(dataDir, stage, mode), error);
  // Stages "a/one.json" and "b/one.json" share the file best-one-<mode>.json, so the stage stored
  // inside must match too.
  if (!r || !refusal(*r, version, stageHash).empty() || r->stage != stage || r->mode != mode)
    return std::nullopt;
  return r;
}

}  // namespace replay
