// The process-wide shared state that one scene sets and a later scene reads.
//
// Static members only; nothing here is saved. Values survive scene loads and return to their
// initial values only when the process restarts (or restoreSharedStateDefaults runs). Besides the
// preferences store this is the only channel between the home, loading and stage scenes.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/KeptTemplate.h"

// Every shared member once: type, name, process-start value. The class below, the reset and the
// report's "shared" block are written from this list. Const members are names, never reset.
#define GMAE_ATRIBUTE_MEMBERS(X)                                                                 \
  /* Checkpoint at which the next stage scene places the runner: 0, 1 or 2. */                   \
  X(int, currentStageCheckPoint, 0)                                                              \
  /* The stage scene opens with its start page. */                                               \
  X(bool, isShowStart, true)                                                                     \
  X(bool, isLightFlg, false)                                                                     \
  /* The stage lets the player switch the car's lights on. */                                    \
  X(bool, isLightControlFlg, false)                                                              \
  /* The guide line is shown. */                                                                 \
  X(bool, isLineFlg, false)                                                                      \
  /* Stars collected in the run in play. */                                                      \
  X(int, stars, 0)                                                                               \
  /* Template of the chosen car, kept alive across scene loads; empty until the home scene       \
     sets it. */                                                                                 \
  X(KeptTemplate, currentCarObj, nullptr)                                                        \
  /* Normal mode (record family "Stage") or special mode ("StageS"). */                          \
  X(bool, isNormal, false)                                                                       \
  /* Index of the current stage in the carousel; its record number is this + 1. -1: the          \
     scene in play is no carousel stage (opened directly), and a run there records nothing. */   \
  X(int, currentMusicIndex, 0)                                                                   \
  /* Guide-line length of the chosen car. */                                                     \
  X(int, carHelpLineNum, 0)                                                                      \
  /* Stars owned over all stages, as last counted by the carousel. */                            \
  X(int, currentOwnStars, 0)                                                                     \
  /* The first tap in the stage scene may start the run. */                                      \
  X(bool, startButton, true)                                                                     \
  /* The stage scene shows the pulsing tutorial hand. */                                         \
  X(bool, isFirstStageTarget, false)                                                             \
  /* What the next stage run is (RunKind below): a normal run, practice, or a watched replay. */ \
  X(int, runKind, 0)                                                                             \
  /* Speed of the run's music in percent: 50, 75 or 100 (practice only slows it). */             \
  X(int, runSpeed, 100)                                                                          \
  /* The timing offset a watched replay was recorded with, ms (the settings' is ignored). */     \
  X(int, replayOffsetMs, 0)                                                                      \
  /* The checkpoint a practice run restarts from after a fail. */                                \
  X(int, practiceCheckPoint, 0)                                                                  \
  /* The next stage scene counts one bar in and starts the run itself (a practice retry). */     \
  X(bool, practiceCountIn, false)                                                                \
  /* Names of the preference keys that flag first-run seeding; readers take the key from         \
     here. */                                                                                    \
  X(const std::string, ItemDataVersion, "ItemDataFlg0")                                          \
  X(const std::string, StageDataVersion, "StageDataFlg0")

class GmaeAtribute {
 public:
  GmaeAtribute() = delete;

#define GMAE_ATRIBUTE_DECLARE(type, name, start) static inline type name{start};
  GMAE_ATRIBUTE_MEMBERS(GMAE_ATRIBUTE_DECLARE)
#undef GMAE_ATRIBUTE_DECLARE
};

// GmaeAtribute::runKind. Practice and a watched replay cost no energy, write no record, pay no
// award and record no replay.
namespace RunKind {
inline constexpr int Normal = 0;
inline constexpr int Practice = 1;
inline constexpr int Replay = 2;
}  // namespace RunKind

// The next stage run is practice at `speed` percent from `checkpoint` (where a fail restarts it).
void startPractice(int speed, int checkpoint);

// A run whose result counts: neither practice nor a watched replay.
inline bool runCounts() {
  return GmaeAtribute::runKind == RunKind::Normal;
}

// Headlights from a stage's light setting "a#b": a lights on, b the player may switch them.
void setStageLights(const std::string& lightControl);

// The shared-state steps of starting a stage from the carousel, after its energy was spent:
// checkpoint 0, lights from the stage's light setting "a#b", the car's guide-line length, mode,
// start page, guide line and tutorial hand (the first stage has no start page and, in its normal
// mode, the guide line and the hand), and the stage index. Loading the stage is the caller's.
void setStageStartState(int stageIndex, bool isNormal, const std::string& lightControl,
                        int carHelpLine);

// Puts every shared member back to its process-start value. Tests and benchmarks that run many
// scenes in one process call the game-wide reset (app/game_components.h), which calls this.
void restoreSharedStateDefaults();

// The command line's run options for a stage opened directly: mode "normal" / "special", and a
// checkpoint, which also skips the start page as a revive does.
void applyRunStartOptions(const std::string& mode, std::optional<int> checkpoint);

// Every member by its name; the car as its template's object name, or null.
nlohmann::json sharedStateReport();
