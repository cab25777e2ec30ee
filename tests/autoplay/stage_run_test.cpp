// End-to-end runs of the shipped stages: the beatcar executable, headless, on the generated stage
// scenes. The autoplayer must finish every stage with every star in both modes; scripted runs
// built from the scene's own turn markers check how a stage fails and how a revive restarts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using bctest::readText;
using ::testing::HasSubstr;

constexpr double kFps = 60;
constexpr const char* kStartButton = "/Canvas/StartPage/StartButton";
constexpr const char* kContinueButton = "/Canvas/GameResult/FailButtons/ContinueButton";

fs::path stagesDir() {
  return fs::path(BC_GENERATED_DIR) / "stages";
}

std::vector<std::string> shippedStages() {
  std::vector<std::string> names;
  if (fs::is_directory(stagesDir()))
    for (const auto& e : fs::directory_iterator(stagesDir()))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

Json readJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

// A fresh working folder per test, with a data folder in it.
fs::path workDir() {
  const fs::path dir = bctest::testScratchDir("stage_runs");
  fs::create_directories(dir / "data");
  return dir;
}

struct Result {
  int exitCode = -1;
  Json report;
  std::string output;
};

Result runBeatcar(const fs::path& work, const std::string& args, int fps = 60) {
  const fs::path report = work / "report.json", out = work / "output.txt";
  const std::string cmd = std::string("'") + BC_BEATCAR + "' --headless --fps " +
                          std::to_string(fps) + " --data-dir '" + (work / "data").string() +
                          "' --report '" + report.string() + "' " + args + " > '" + out.string() +
                          "' 2>&1";
  Result r;
  r.exitCode = std::system(cmd.c_str());
  r.output = readText(out);
  if (fs::exists(report)) r.report = readJson(report);
  return r;
}

// --- what the tests read from a generated stage scene ---

struct Turn {
  int index;
  double time;
  bool hold;
  double holdEnd;
};

struct StageScene {
  Json json;
  std::vector<Turn> turns;
  std::vector<const Json*> stars;
  const Json* runner = nullptr;      // the MainLine component
  const Json* runnerBox = nullptr;   // its BoxCollider
  const Json* firstPiece = nullptr;  // the floor under the start
  const Json* wall = nullptr;
};

void collect(const Json& o, StageScene& s) {
  const std::string name = o["name"];
  if (name == "Piece000") s.firstPiece = &o;
  if (name == "Wall") s.wall = &o;
  if (o.contains("components"))
    for (const Json& c : o["components"]) {
      if (c["class"] == "TurnMarker")
        s.turns.push_back({c["turn"], c["time"], c["hold"], c.value("holdEnd", 0.0)});
      if (c["class"] == "StarController") s.stars.push_back(&o);
      if (c["class"] == "MainLine") s.runner = &c;
      if (c["class"] == "BoxCollider" && o["name"] == "MainLine") s.runnerBox = &c;
    }
  if (o.contains("children"))
    for (const Json& ch : o["children"]) collect(ch, s);
}

StageScene loadStage(const std::string& name) {
  StageScene s;
  s.json = readJson(stagesDir() / (name + ".json"));
  for (const Json& o : s.json["objects"]) collect(o, s);
  std::sort(s.turns.begin(), s.turns.end(),
            [](const Turn& a, const Turn& b) { return a.index < b.index; });
  return s;
}

// Distance along the track to the point nearest p (in x and z), over the polyline through the
// start and the turn points.
double trackDistance(const StageScene& s, const Json& p) {
  std::vector<std::pair<double, double>> line;
  const Json& start = (*s.runner)["checkPoint0Vector"];
  line.emplace_back(start[0], start[2]);
  std::function<void(const Json&)> walk = [&](const Json& o) {
    if (o["name"].get<std::string>().rfind("Turn", 0) == 0 && o.contains("position"))
      line.emplace_back(o["position"][0], o["position"][2]);
    if (o.contains("children"))
      for (const Json& c : o["children"]) walk(c);
  };
  for (const Json& o : s.json["objects"])
    if (o["name"] == "Markers") walk(o);
  line.emplace_back(line.back().first + 1e4 * (line.back().first - line[line.size() - 2].first),
                    line.back().second + 1e4 * (line.back().second - line[line.size() - 2].second));
  double best = 1e18, at = 0, run = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double ax = line[i].first, az = line[i].second;
    const double dx = line[i + 1].first - ax, dz = line[i + 1].second - az;
    const double len = std::hypot(dx, dz);
    const double u = std::clamp(
        ((p[0].get<double>() - ax) * dx + (p[2].get<double>() - az) * dz) / (len * len), 0.0, 1.0);
    const double d = std::hypot(ax + u * dx - p[0].get<double>(), az + u * dz - p[2].get<double>());
    if (d < best) best = d, at = run + u * len;
    run += len;
  }
  return at;
}

double cueOf(const StageScene& s, int checkpoint) {
  return (*s.runner)["checkPoint" + std::to_string(checkpoint) + "Time"].get<double>() +
         (*s.runner)["BaseSpanTime"].get<double>();
}

// Scripted input by frame: an event written at (frame - 0.5) / fps fires in exactly that frame.
class Script {
 public:
  void at(long frame, const std::string& event) { events_.emplace(frame, event); }
  // Plays the turns with music times in [from, to) of a run started by a tap in frame `start`
  // whose music was cued at `cue`: Space taps, and the slide press as a held pointer released
  // `releaseAfterPress` seconds after it (or just after the slide when negative).
  void playTurns(const StageScene& s, long start, double cue, double from, double to,
                 double releaseAfterPress = -1) {
    for (const Turn& t : s.turns) {
      if (t.time < from || t.time >= to) continue;
      const long f = frameOf(start, cue, t.time);
      if (!t.hold) {
        at(f, "space");
        continue;
      }
      at(f, "down");
      const double release = releaseAfterPress < 0 ? t.holdEnd + 0.1 : t.time + releaseAfterPress;
      at(frameOf(start, cue, release), "up");
    }
  }
  static long frameOf(long start, double cue, double musicTime) {
    return start + std::lround((musicTime - cue) * kFps);
  }
  void write(const fs::path& file) const {
    std::ofstream out(file);
    char line[96];
    for (const auto& [frame, event] : events_) {
      std::snprintf(line, sizeof line, "%.6f %s\n", (frame - 0.5) / kFps, event.c_str());
      out << line;
    }
  }

 private:
  std::multimap<long, std::string> events_;
};

// Frames of the scripted runs: the start page's button (when the page shows), then the start tap.
constexpr long kClickFrame = 2;
constexpr long kStartFrame = 4;

Script startedRun() {
  Script s;
  s.at(kClickFrame, std::string("click ") + kStartButton);
  s.at(kStartFrame, "space");
  return s;
}

std::string runArgs(const std::string& stage, const fs::path& input, double seconds,
                    const std::string& mode = "special") {
  return "--scene " + stage + " --mode " + mode + " --input '" + input.string() + "' --seconds " +
         std::to_string(seconds);
}

class EveryStage : public ::testing::TestWithParam<std::string> {};

TEST(ShippedStages, AreListedAndLoad) {
  const auto names = shippedStages();
  ASSERT_FALSE(names.empty()) << "no stage scenes in " << stagesDir();
  const fs::path work = workDir();
  const Result list = runBeatcar(work, "--list-scenes");
  for (const auto& n : names) {
    EXPECT_THAT(list.output, HasSubstr(n + "\n"));
    const Result r = runBeatcar(work, "--scene " + n + " --frames 2");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.report.value("scene", ""), n);
    for (const Json& e : r.report["log"]) EXPECT_NE(e["level"], "error") << n << ": " << e["text"];
  }
}

// From the start and from each checkpoint the stage has: a run from a checkpoint can only collect
// the stars past it, and the set pieces it skips (MainLineInit hides what would block it) must not
// stop it.
TEST_P(EveryStage, AutoplayFinishesWithEveryStarInBothModesFromEveryCheckpoint) {
  const StageScene scene = loadStage(GetParam());
  ASSERT_FALSE(scene.stars.empty());
  for (int checkpoint = 0; checkpoint <= 2; ++checkpoint) {
    if (checkpoint > 0 && cueOf(scene, checkpoint) <= cueOf(scene, 0)) continue;
    const std::string cp = std::to_string(checkpoint);
    int reachable = static_cast<int>(scene.stars.size());
    if (checkpoint > 0) {
      const double from = trackDistance(scene, (*scene.runner)["checkPoint" + cp + "Vector"]);
      reachable = 0;
      for (const Json* star : scene.stars)
        if (trackDistance(scene, (*star)["position"]) > from) ++reachable;
      ASSERT_GT(reachable, 0) << "no star past checkpoint " << cp;
    }
    for (const char* mode : {"normal", "special"}) {
      SCOPED_TRACE(std::string(mode) + " from checkpoint " + cp);
      const fs::path work = workDir();
      const Result r = runBeatcar(work, "--scene " + GetParam() + " --mode " + mode +
                                            " --checkpoint " + cp + " --autoplay --seconds 110");
      ASSERT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(r.report["result"], "success");
      EXPECT_EQ(r.report["rate"], 100);
      EXPECT_EQ(r.report["stars_in_scene"], static_cast<int>(scene.stars.size()));
      EXPECT_EQ(r.report["stars"], reachable);
      for (const Json& e : r.report["log"]) EXPECT_NE(e["level"], "error") << e["text"];
    }
  }
}

// Without a second tap the runner drives straight on past the first turn, off the floor, and
// falls onto the Wall volume; the fail page reports the music position as a share of the clip.
TEST_P(EveryStage, OneTapFailsAtTheFirstTurnWithTheRateOfTheMusic) {
  const StageScene scene = loadStage(GetParam());
  ASSERT_FALSE(scene.turns.empty());
  const fs::path work = workDir();
  startedRun().write(work / "input.txt");
  const Result r = runBeatcar(work, runArgs(GetParam(), work / "input.txt", 12));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.report["result"], "fail");
  EXPECT_EQ(r.report["stars"], 0);

  // Off the edge half a floor width and half a car past the turn, then a free fall to the Wall.
  const Json& piece = *scene.firstPiece;
  const double speed = (*scene.runner)["MainLineSpeed"];
  const double past =
      piece["scale"][0].get<double>() / 2 + (*scene.runnerBox)["size"][2].get<double>() / 2;
  const double floorTop = piece["position"][1].get<double>() + piece["scale"][1].get<double>() / 2;
  const double wallTop =
      (*scene.wall)["position"][1].get<double>() + (*scene.wall)["scale"][1].get<double>() / 2;
  const double failAt =
      scene.turns[0].time + past / speed + std::sqrt(2 * (floorTop - wallTop) / 9.81);
  const double clip = r.report["clip_length"];
  const int rate = r.report["rate"];
  EXPECT_GE(rate, static_cast<int>((failAt - 0.1) * 100 / clip));
  EXPECT_LE(rate, static_cast<int>((failAt + 0.1) * 100 / clip));
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryStage, ::testing::ValuesIn(shippedStages()),
                         [](const auto& info) { return info.param; });

// The stages with a slide section: letting go inside it fails the run there; holding through it
// (the same script otherwise) goes on to the end.
TEST(SlideSection, ReleasingInsideFailsThereAndHoldingThroughFinishes) {
  for (const std::string& name : shippedStages()) {
    const StageScene scene = loadStage(name);
    const auto press =
        std::find_if(scene.turns.begin(), scene.turns.end(), [](const Turn& t) { return t.hold; });
    if (press == scene.turns.end()) continue;
    SCOPED_TRACE(name);
    const double cue = cueOf(scene, 0);
    const double early = (press->holdEnd - press->time) / 2;
    {
      const fs::path work = workDir();
      Script s = startedRun();
      s.playTurns(scene, kStartFrame, cue, 0, 1e9, early);
      s.write(work / "input.txt");
      const Result r = runBeatcar(work, runArgs(name, work / "input.txt", 110));
      ASSERT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(r.report["result"], "fail");
      const double clip = r.report["clip_length"];
      const double releasedAt = press->time + early;
      EXPECT_GE(r.report["rate"].get<int>(), static_cast<int>((releasedAt - 0.05) * 100 / clip));
      EXPECT_LE(r.report["rate"].get<int>(), static_cast<int>((releasedAt + 0.05) * 100 / clip));
    }
    {
      const fs::path work = workDir();
      Script s = startedRun();
      s.playTurns(scene, kStartFrame, cue, 0, 1e9);
      s.write(work / "input.txt");
      const Result r = runBeatcar(work, runArgs(name, work / "input.txt", 110));
      ASSERT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(r.report["result"], "success");
    }
  }
}

// A slide's release counts at its own time, like a tap: when a 300 ms stall of the frame loop
// swallows it, the frame that catches the stall up judges it in the step that reaches it. Let go
// just after the section's end, the run goes on; inside it, the run fails where it was let go.
TEST(SlideSection, AReleaseInAStallCountsAtItsOwnTime) {
  const std::string name = "Stage3";
  const StageScene scene = loadStage(name);
  const auto press =
      std::find_if(scene.turns.begin(), scene.turns.end(), [](const Turn& t) { return t.hold; });
  ASSERT_NE(press, scene.turns.end()) << name << " has no slide";
  const double cue = cueOf(scene, 0);
  struct Case {
    double release;  // seconds after the section's end
    const char* result;
  } cases[] = {{0.08, "success"}, {-0.25, "fail"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    const fs::path work = workDir();
    Script s = startedRun();
    const double release = press->holdEnd + c.release;
    s.playTurns(scene, kStartFrame, cue, 0, 1e9, release - press->time);
    s.write(work / "input.txt");
    // The stall starts 150 ms before the release (script and frame clock agree until then).
    const double releaseEvent =
        (static_cast<double>(Script::frameOf(kStartFrame, cue, release)) - 0.5) / kFps;
    const Result r = runBeatcar(work, runArgs(name, work / "input.txt", 110) + " --stall " +
                                          std::to_string(releaseEvent - 0.15));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.report["result"], std::string(c.result));
    if (std::string(c.result) == "fail") {
      const double clip = r.report["clip_length"];
      EXPECT_NEAR(r.report["rate"].get<int>(), release * 100 / clip, 1.5);
    }
  }
}

// Past checkpoint 2 a missed turn fails the run; the revive (paid with a revive heart) reloads
// the stage at checkpoint 2 with the music cued at its time, and playing on from there finishes.
TEST(Revive, AfterCheckpointTwoRestartsThere) {
  for (const std::string& name : shippedStages()) {
    const StageScene scene = loadStage(name);
    const double cue2 = cueOf(scene, 2);
    if (cue2 <= cueOf(scene, 0)) continue;  // no checkpoint 2 on this stage
    SCOPED_TRACE(name);
    const auto missed = std::find_if(scene.turns.begin(), scene.turns.end(),
                                     [&](const Turn& t) { return t.time > cue2; });
    ASSERT_NE(missed, scene.turns.end());

    Script s = startedRun();
    const double cue = cueOf(scene, 0);
    s.playTurns(scene, kStartFrame, cue, 0, cue2);
    const long click = Script::frameOf(kStartFrame, cue, missed->time + 3);
    s.at(click, std::string("click ") + kContinueButton);
    // The revived scene opens after the click's frame, without the start page.
    const long restart = click + 30;
    s.at(restart, "space");
    s.playTurns(scene, restart, cue2, cue2, 1e9);

    for (const bool playOn : {false, true}) {
      const fs::path work = workDir();
      {
        bc::Log log;
        auto prefs = bc::SqlitePrefs::open(work / "data" / "prefs.db", log);
        prefs->setInt("MainFuhuo", 1);
      }
      s.write(work / "input.txt");
      const double seconds = playOn ? 130 : (restart - 5) / kFps;
      const Result r = runBeatcar(work, runArgs(name, work / "input.txt", seconds));
      ASSERT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(r.report["checkpoint"], 2);
      EXPECT_EQ(r.report["prefs"].value("MainFuhuo", -1), 0);  // the heart paid for it
      if (!playOn) {
        EXPECT_EQ(r.report["result"], "running");
        EXPECT_NEAR(r.report["music_position"].get<double>(), cue2, 1e-3);
      } else {
        EXPECT_EQ(r.report["result"], "success");
        // A revive clears the stars: only the ones past checkpoint 2 count.
        const double cp2 = trackDistance(scene, (*scene.runner)["checkPoint2Vector"]);
        int after = 0;
        for (const Json* star : scene.stars)
          if (trackDistance(scene, (*star)["position"]) > cp2) ++after;
        EXPECT_EQ(r.report["stars"], after);
      }
    }
  }
}

// The music is the run's clock: three 300 ms stalls of the frame loop (the frame clock held at its
// 0.1 s cap while the device plays on) are caught up, so the runner meets every turn point at its
// music time and the autoplayer's taps, made where the runner is, read no timing error.
TEST(RunClock, StallsOfTheFrameLoopAreCaughtUpOnTheMusic) {
  // Stage 3 has a speed change and a slide section; the stalls fall before, inside and after them.
  const std::string name = "Stage3";
  const StageScene scene = loadStage(name);
  const fs::path work = workDir();
  const Result r = runBeatcar(
      work, "--scene " + name + " --autoplay --seconds 110 --stall 12 --stall 40.5 --stall 71");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.report["result"], "success");
  const Json& timing = r.report["timing"];
  EXPECT_EQ(timing["turns"], scene.turns.size());
  for (const Json& e : timing["errors_ms"]) EXPECT_LE(std::abs(e.get<double>()), 2.0);
}

// The autoplayer taps at the music time of each turn, stamped like a real tap: its runs are the
// same at every frame rate, and read no timing error.
TEST(RunClock, AutoplayRunsAreTheSameAtEveryFrameRate) {
  for (const std::string& name : {std::string("Stage3"), std::string("Stage6")}) {
    Json first;
    for (const int fps : {30, 60, 144}) {
      SCOPED_TRACE(name + " at " + std::to_string(fps) + " fps");
      const fs::path work = workDir();
      const Result r = runBeatcar(work, "--scene " + name + " --autoplay --seconds 110", fps);
      ASSERT_EQ(r.exitCode, 0) << r.output;
      const Json& timing = r.report["timing"];
      for (const Json& e : timing["errors_ms"]) EXPECT_LE(std::abs(e.get<double>()), 0.5);
      const Json run = {r.report["result"], r.report["rate"], r.report["stars"], timing["turns"]};
      if (first.is_null()) first = run;
      EXPECT_EQ(run, first);
    }
  }
}

// Escape and the window losing the focus pause a running stage: the music and the run hold
// still; resuming counts in and goes on from exactly where they stopped.
TEST(Pause, HoldsTheRunAndResumesOnTheSameClock) {
  const std::string resume = "/Canvas/PauseControl/PausePage/Buttons/ResumeButton";
  auto run = [&](const std::string& script, double seconds) {
    const fs::path work = workDir();
    std::ofstream(work / "input.txt") << script;
    return runBeatcar(work, "--scene Stage1 --autoplay --input '" + (work / "input.txt").string() +
                                "' --seconds " + std::to_string(seconds));
  };
  for (const char* pause : {"escape", "blur"}) {
    SCOPED_TRACE(pause);
    const std::string script = std::string("10 ") + pause + "\n";
    const Result early = run(script, 10.5), late = run(script, 14);
    ASSERT_EQ(early.exitCode, 0) << early.output;
    EXPECT_EQ(late.report["result"], "running");
    EXPECT_NEAR(late.report["music_position"].get<double>(),
                early.report["music_position"].get<double>(), 1e-6)
        << "the music held still while paused";
  }
  // Paused twice and resumed: the run still meets every turn on its music time.
  const Result r =
      run("10 escape\n12 click " + resume + "\n30 blur\n31.5 click " + resume + "\n", 110);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.report["result"], "success");
  for (const Json& e : r.report["timing"]["errors_ms"]) EXPECT_LE(std::abs(e.get<double>()), 1.0);
  int pauses = 0;
  for (const Json& e : r.report["log"])
    pauses += e["text"].get<std::string>().rfind("run paused", 0) == 0;
  EXPECT_EQ(pauses, 2);
}

}  // namespace
