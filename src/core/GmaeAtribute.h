// The process-wide shared state that one scene sets and a later scene reads.
//
// Static members only; nothing here is saved. Values survive scene loads and return to their
// initial values only when the process restarts. Besides the preferences store this is the only
// channel between the home, loading and stage scenes.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/KeptTemplate.h"

class GmaeAtribute {
 public:
  GmaeAtribute() = delete;

  // Checkpoint at which the next stage scene places the runner: 0, 1 or 2.
  static inline int currentStageCheckPoint = 0;
  // The stage scene opens with its start page.
  static inline bool isShowStart = true;
  static inline bool isLightFlg = false;
  // The stage lets the player switch the car's lights on.
  static inline bool isLightControlFlg = false;
  // The guide line is shown.
  static inline bool isLineFlg = false;
  // Stars collected in the run in play.
  static inline int stars = 0;
  // Template of the chosen car, kept alive across scene loads; empty until the home scene sets it.
  static inline KeptTemplate currentCarObj;
  // Normal mode (record family "Stage") or special mode ("StageS").
  static inline bool isNormal = false;
  // Index of the current stage in the carousel; its record number is this + 1. -1: the scene in
  // play is no carousel stage (opened directly), and a run there records nothing.
  static inline int currentMusicIndex = 0;
  // Guide-line length of the chosen car.
  static inline int carHelpLineNum = 0;
  // Stars owned over all stages, as last counted by the carousel.
  static inline int currentOwnStars = 0;
  // The first tap in the stage scene may start the run.
  static inline bool startButton = true;
  // The stage scene shows the pulsing tutorial hand.
  static inline bool isFirstStageTarget = false;
  // Names of the preference keys that flag first-run seeding; readers take the key from here.
  static inline const std::string ItemDataVersion = "ItemDataFlg0";
  static inline const std::string StageDataVersion = "StageDataFlg0";
};

// Headlights from a stage's light setting "a#b": a lights on, b the player may switch them.
void setStageLights(const std::string& lightControl);

// The shared-state steps of starting a stage from the carousel, after its energy was spent:
// checkpoint 0, lights from the stage's light setting "a#b", the car's guide-line length, mode,
// start page, guide line and tutorial hand (the first stage has no start page and, in its normal
// mode, the guide line and the hand), and the stage index. Loading the stage is the caller's.
void setStageStartState(int stageIndex, bool isNormal, const std::string& lightControl,
                        int carHelpLine);

// Puts every shared member back to its process-start value (tests and benchmarks that run many
// scenes in one process).
void restoreSharedStateDefaults();

// The command line's run options for a stage opened directly: mode "normal" / "special", and a
// checkpoint, which also skips the start page as a revive does.
void applyRunStartOptions(const std::string& mode, std::optional<int> checkpoint);

// Every member by its name; the car as its template's object name, or null.
nlohmann::json sharedStateReport();
