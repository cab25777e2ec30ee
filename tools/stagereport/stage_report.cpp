/*
 * Turns each stage description and its music's beat times into figures, checks the ordered list of
 * stages against the difficulty and unlock rules, and prints it as a Markdown table. The figures
 * come in two steps: measureStage needs only the description and the beats, while measureAll adds
 * what needs the planned track, the templates and the loudness file. The two fault checks compare
 * a stage with those before it in the vector, so they rely on the order measureAll sorts into.
 * Broken rules come back as sentences, whereas unreadable input throws.
 */
#include "stagereport/stage_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "stagebuilder/floor.h"
#include "stagebuilder/scene_writer.h"
#include "stagebuilder/set_pieces.h"
#include "stagebuilder/track.h"

namespace stagereport {

namespace fs = std::filesystem;

namespace {

// The format must hold exactly one floating-point conversion; text beyond 31 characters is cut
// off.
std::string fmt(const char* f, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string stageName(const StageFigures& s) {
  return s.scene + " (" + s.title + ")";
}

}  // namespace

double difficulty(double turnsPerMinute, double offBeatShare, double slideSecondsPerMinute,
                  int speedChanges) {
  // With 60 turns per minute, a quarter of them off the beat, 6 slide seconds per minute and one
  // speed change: 60 * 1.25 + 6 + 4 = 85.
  return turnsPerMinute * (1 + offBeatShare) + slideSecondsPerMinute + 4.0 * speedChanges;
}

StageFigures measureStage(const stagebuilder::StageDescription& st,
                          const stagebuilder::BeatTimes& beats) {
  StageFigures f;
  f.scene = st.scene;
  f.title = st.title;
  f.index = st.carousel.index;
  f.rest = st.rest;
  f.unlock = st.carousel.unlock;
  // Taken from the length of the first beat alone: 0.5 s gives 120 bpm, whatever the tempo does
  // later.
  f.tempo = 60 / (beats.time(st.startBeat + 1) - beats.time(st.startBeat));
  f.seconds = beats.time(st.end.trigger) - beats.time(st.startBeat);
  f.turns = static_cast<int>(st.turns.size());
  f.turnsPerMinute = f.seconds > 0 ? f.turns * 60 / f.seconds : 0;
  // Turns are in beats, so 12.5 lies 0.5 from the nearest whole beat and counts; the tolerance
  // keeps rounding noise on a whole beat from counting.
  const auto offBeat = std::count_if(st.turns.begin(), st.turns.end(),
                                     [](double b) { return std::abs(b - std::round(b)) > 1e-6; });
  f.offBeatShare = f.turns ? static_cast<double>(offBeat) / f.turns : 0;
  f.slides = static_cast<int>(st.slides.size());
  for (const auto& s : st.slides) f.slideSeconds += beats.time(s.end) - beats.time(s.start);
  f.speedChanges = st.speedChange ? 1 : 0;
  std::set<std::string> classes;
  // Entries without pieces add neither to the count nor to the classes; the set counts a class
  // used by several entries once.
  for (const auto& e : st.setPieces)
    if (e.contains("pieces") && !e["pieces"].empty()) {
      ++f.setPieces;
      classes.insert(e["class"].get<std::string>());
    }
  f.sceneryClasses = static_cast<int>(classes.size());
  f.difficulty = difficulty(f.turnsPerMinute, f.offBeatShare,
                            f.seconds > 0 ? f.slideSeconds * 60 / f.seconds : 0, f.speedChanges);
  return f;
}

std::vector<StageFigures> measureAll(const std::string& assetDir, const std::string& generatedDir) {
  std::vector<StageFigures> out;
  const fs::path stages = fs::path(assetDir) / "stages";
  if (!fs::is_directory(stages)) throw std::runtime_error(stages.string() + ": no such folder");
  for (const auto& e : fs::directory_iterator(stages)) {
    if (e.path().extension() != ".json") continue;
    const auto st = stagebuilder::loadDescription(e.path().string());
    const fs::path music = fs::path(generatedDir) / "music";
    const auto beats = stagebuilder::BeatTimes::load((music / (st.music + ".beats")).string());
    StageFigures f = measureStage(st, beats);
    // Planning errors name a field but not the stage, so the description's file is put in front
    // before they go on.
    try {
      stagebuilder::Track track(st, beats);
      const stagebuilder::Solids solids = stagebuilder::planSolids(track);
      // Negative results are left out, so the list can be shorter than the one returned.
      for (const double s :
           stagebuilder::setPieceTimesInView(track, solids, stagebuilder::templatesIn(assetDir)))
        if (s >= 0) f.secondsInView.push_back(s);
    } catch (const std::exception& x) {
      throw std::runtime_error(st.file + ": " + x.what());
    }
    const fs::path loud = music / (st.music + ".loudness.json");
    std::ifstream in(loud);
    if (!in) throw std::runtime_error(loud.string() + ": no loudness figures (build bc_music)");
    try {
      // A syntax error, a missing key and a value of the wrong type all throw types derived from
      // the exception caught below, which adds the file's path.
      const auto j = nlohmann::json::parse(in);
      f.lufs = j.at("integrated_lufs").get<double>();
      f.truePeakDbtp = j.at("true_peak_dbtp").get<double>();
    } catch (const nlohmann::json::exception& x) {
      throw std::runtime_error(loud.string() + ": " + x.what());
    }
    out.push_back(std::move(f));
  }
  // Directory iteration has no specified order, and both fault checks and the table need carousel
  // order.
  std::sort(out.begin(), out.end(),
            [](const StageFigures& a, const StageFigures& b) { return a.index < b.index; });
  return out;
}

std::vector<std::string> curveFaults(const std::vector<StageFigures>& stages, double step) {
  std::vector<std::string> faults;
  // Points into the caller's vector, which stays unchanged here. Rest stages never move it, so the
  // stage after a rest is measured against the one before the rest.
  const StageFigures* lastHard = nullptr;
  for (size_t i = 0; i < stages.size(); ++i) {
    const StageFigures& s = stages[i];
    if (s.rest) {
      // The test for the first stage must come first, since it guards the access to the stage
      // before.
      if (i == 0 || stages[i - 1].rest)
        faults.push_back(stageName(s) + ": a rest stage must follow a stage that is not one");
      else if (s.difficulty >= stages[i - 1].difficulty)
        faults.push_back(stageName(s) + ": a rest stage at " + fmt("%.0f", s.difficulty) +
                         " is no easier than " + stageName(stages[i - 1]) + " at " +
                         fmt("%.0f", stages[i - 1].difficulty));
      continue;
    }
    // With a step of 0.05 and a last difficulty of 100, 94 is a fault and 96 is not. The reference
    // then moves to this stage even after a fault, so one drop is reported once.
    if (lastHard && s.difficulty < lastHard->difficulty * (1 - step))
      faults.push_back(stageName(s) + ": difficulty " + fmt("%.0f", s.difficulty) +
                       " falls more than " + fmt("%.0f", step * 100) + "% below " +
                       stageName(*lastHard) + " at " + fmt("%.0f", lastHard->difficulty));
    lastHard = &s;
  }
  return faults;
}

std::vector<std::string> unlockFaults(const std::vector<StageFigures>& stages) {
  std::vector<std::string> faults;
  int stars = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    const StageFigures& s = stages[i];
    // At this point the total covers only earlier stages, so the first stage must need 0 stars.
    if (s.unlock > stars)
      faults.push_back(stageName(s) + ": needs " + std::to_string(s.unlock) +
                       " stars; two on most stages before it give " + std::to_string(stars));
    if (i > 0 && s.unlock < stages[i - 1].unlock)
      faults.push_back(stageName(s) + ": needs fewer stars than the stage before it");
    // Goes by position in the vector, not by carousel index: positions 9, 19 and so on give one
    // star, so the first ten stages give 19.
    stars += (i % 10 == 9) ? 1 : 2;
  }
  return faults;
}

std::string table(const std::vector<StageFigures>& stages) {
  std::string t =
      "| stage | title | bpm | length | turns | turns/min | off-beat | slides | speed changes | "
      "set pieces (classes): seconds in view | loudness | difficulty | unlock |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const StageFigures& s : stages) {
    std::string view;
    // The first value is preceded by a colon, later ones by a space, as in ": 3.0 4.5"; with no
    // values the cell ends after the class count.
    for (const double v : s.secondsInView) view += (view.empty() ? ": " : " ") + fmt("%.1f", v);
    // Loudness is tested through lufs alone, so truePeakDbtp must be set whenever lufs is, as
    // measureAll does. Figures straight from measureStage have neither and show a dash.
    t += "| " + s.scene + (s.rest ? " (rest)" : "") + " | " + s.title + " | " +
         fmt("%.0f", s.tempo) + " | " + fmt("%.1f s", s.seconds) + " | " + std::to_string(s.turns) +
         " | " + fmt("%.1f", s.turnsPerMinute) + " | " + fmt("%.0f%%", s.offBeatShare * 100) +
         " | " + std::to_string(s.slides) + " (" + fmt("%.1f s", s.slideSeconds) + ") | " +
         std::to_string(s.speedChanges) + " | " + std::to_string(s.setPieces) + " (" +
         std::to_string(s.sceneryClasses) + ")" + view + " | " +
         (s.lufs ? fmt("%.1f LUFS", *s.lufs) + ", " + fmt("%.1f dBTP", *s.truePeakDbtp) : "-") +
         " | " + fmt("%.0f", s.difficulty) + " | " + std::to_string(s.unlock) + " |\n";
  }
  return t;
}

}  // namespace stagereport
