// The stage report: what a player meets on each stage, in figures, and the difficulty curve over
// the carousel. Read from the stage descriptions, the music's beat grids and loudness figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stagebuilder/beat_times.h"
#include "stagebuilder/description.h"

namespace stagereport {

struct StageFigures {
  std::string scene;
  std::string title;
  int index = 0;  // carousel index
  bool rest = false;
  int unlock = 0;
  double tempo = 0;    // bpm at the start
  double seconds = 0;  // from the start tap to the end trigger
  int turns = 0;
  double turnsPerMinute = 0;
  double offBeatShare = 0;  // turns between beats
  int slides = 0;
  double slideSeconds = 0;
  int speedChanges = 0;
  int setPieces = 0;       // entries with pieces the camera can show
  int sceneryClasses = 0;  // distinct classes among them
  // Seconds on screen during their moments, per entry with pieces (measureAll only: it needs
  // the templates).
  std::vector<double> secondsInView;
  std::optional<double> lufs;
  std::optional<double> truePeakDbtp;
  double difficulty = 0;
};

// The difficulty measure: turns per minute, weighted up by the share of off-beat turns, plus the
// seconds of slide per minute and 4 for each speed change.
double difficulty(double turnsPerMinute, double offBeatShare, double slideSecondsPerMinute,
                  int speedChanges);

StageFigures measureStage(const stagebuilder::StageDescription& st,
                          const stagebuilder::BeatTimes& beats);

// Every description in assets/stages, in carousel order, with the figures of the built music
// (music/<name>.beats and .loudness.json under the generated folder). Throws std::runtime_error
// naming a missing or bad file.
std::vector<StageFigures> measureAll(const std::string& assetDir, const std::string& generatedDir);

// Where the curve breaks its rule, one sentence each: a stage that is not a rest stage may fall
// at most `step` (a share) below the last such stage before it; a rest stage must be easier than
// the stage it follows, and never follows another rest stage.
std::vector<std::string> curveFaults(const std::vector<StageFigures>& stages, double step = 0.05);

// Where the unlock totals break their rule: each stage opens with two stars on every stage before
// it but one star on every tenth, and the totals never fall.
std::vector<std::string> unlockFaults(const std::vector<StageFigures>& stages);

// The table, in Markdown.
std::string table(const std::vector<StageFigures>& stages);

}  // namespace stagereport
