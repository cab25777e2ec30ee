// Replays end to end: the beatcar executable, headless, on the shipped stages. A recorded run
// plays back to the same result, rate, stars and final position at other frame rates; a fail
// fails at the same rate; a file of another version or stage is refused; the best run per stage
// and mode is kept, and survives a kill during its write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/headless_run.h"
#include "support/scratch.h"

#include "replay/Replay.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using bctest::readText;
using ::testing::HasSubstr;

fs::path workDir() {
  return bctest::testScratchDir("replay_runs");
}

using Result = bctest::HeadlessRun;

Result run(const fs::path& work, const std::string& data, const std::string& args, int fps = 60,
           const std::string& env = "", const char* binary = BC_BEATCAR) {
  return bctest::runHeadless(work, work / data, "--fps " + std::to_string(fps) + " " + args, env,
                             binary);
}

fs::path lastOf(const fs::path& work, const std::string& data) {
  return work / data / "replays" / "last.json";
}

struct Recorded {
  std::string stage, mode;
};

void PrintTo(const Recorded& r, std::ostream* os) {
  *os << r.stage << " " << r.mode;
}

class ReplayRuns : public ::testing::TestWithParam<Recorded> {};

TEST_P(ReplayRuns, AnAutoplayRunPlaysBackAlikeAtEveryFrameRate) {
  const fs::path work = workDir();
  const auto& p = GetParam();
  const Result rec =
      run(work, "rec", "--scene " + p.stage + " --mode " + p.mode + " --autoplay --seconds 150");
  ASSERT_EQ(rec.report["result"], "success") << rec.output;
  ASSERT_TRUE(fs::exists(work / "rec" / "replays" / ("best-" + p.stage + "-" + p.mode + ".json")));
  std::string error;
  const auto recorded = replay::loadReplay(lastOf(work, "rec"), error);
  ASSERT_TRUE(recorded) << error;
  EXPECT_EQ(recorded->mode, p.mode);
  EXPECT_GT(recorded->events.size(), 10u);
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    const Result back =
        run(work, "watch", "--replay '" + lastOf(work, "rec").string() + "' --seconds 150", fps);
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(back.report["result"], rec.report["result"]);
    EXPECT_EQ(back.report["rate"], rec.report["rate"]);
    EXPECT_EQ(back.report["stars"], rec.report["stars"]);
    EXPECT_EQ(back.report["stars"], 3);
    EXPECT_LT(back.report["replay"]["position_error_mm"].get<double>(), 1.0);
    EXPECT_EQ(back.report["timing"]["turns"], rec.report["timing"]["turns"]);
  }
  // Watching pays nothing, records nothing and keeps no replay of its own.
  EXPECT_FALSE(fs::exists(work / "watch" / "replays"));
  const Result again = run(work, "watch", "--scene MainPage --frames 2");
  EXPECT_EQ(again.report["prefs"].value("Stage1", ""), "0#0#0");
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayRuns,
                         ::testing::Values(Recorded{"Stage1", "normal"},
                                           Recorded{"Stage2", "special"}),
                         [](const auto& info) { return info.param.stage + "_" + info.param.mode; });

TEST(ReplayRun, AFailFailsAtTheSameRate) {
  const fs::path work = workDir();
  std::ofstream(work / "input.txt") << "0.5 click /Canvas/StartPage/StartButton\n1.0 tap\n"
                                       "4.0 tap\n4.2 tap\n";
  const Result rec = run(
      work, "rec", "--scene Stage1 --input '" + (work / "input.txt").string() + "' --seconds 30");
  ASSERT_EQ(rec.report["result"], "fail") << rec.output;
  // A fail is the last run, never the best.
  EXPECT_FALSE(fs::exists(work / "rec" / "replays" / "best-Stage1-normal.json"));
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    const Result back =
        run(work, "watch", "--replay '" + lastOf(work, "rec").string() + "' --seconds 30", fps);
    EXPECT_EQ(back.report["result"], "fail") << back.output;
    EXPECT_EQ(back.report["rate"], rec.report["rate"]);
  }
}

TEST(ReplayRun, RefusesAnotherVersionOrStageWithAClearMessage) {
  const fs::path work = workDir();
  ASSERT_EQ(run(work, "rec", "--scene Stage1 --autoplay --seconds 100").report["result"],
            "success");
  const Json good = Json::parse(readText(lastOf(work, "rec")));
  auto variant = [&](const char* name, const char* key, const Json& value) {
    Json j = good;
    j[key] = value;
    const fs::path f = work / name;
    std::ofstream(f) << j.dump();
    return f;
  };
  const struct {
    fs::path file;
    std::string extra, message;
  } cases[] = {
      {variant("old.json", "version", "0.0.1"), "", "recorded by beatcar 0.0.1"},
      {variant("changed.json", "stage_hash", "0123456789abcdef"), "",
       "another Stage1 (the stage has changed"},
      {variant("gone.json", "stage", "Stage99"), "", "stage Stage99 is not in this game"},
      {lastOf(work, "rec"), "--scene Stage2", "a run of Stage1, not of Stage2"},
      {work / "output.txt", "", "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string() + " " + c.extra);
    const Result r = run(work, "watch", "--replay '" + c.file.string() + "' " + c.extra);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.output, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(work / "watch" / "prefs.db"));  // refused before anything is touched
  }
}

// A best replay is replaced only by a better run, and a kill during that write leaves the old one.
TEST(ReplayRun, KeepsTheBestRunThroughAKillDuringItsWrite) {
  const fs::path work = workDir();
  const fs::path best = work / "rec" / "replays" / "best-Stage1-normal.json";
  ASSERT_EQ(run(work, "rec", "--scene Stage1 --autoplay --seconds 100").report["result"],
            "success");
  std::string error;
  auto stored = replay::loadReplay(best, error);
  ASSERT_TRUE(stored) << error;
  // A stored best with less timing error than any autoplay run stays.
  stored->end.meanAbsErrorMs = 0;
  stored->events.pop_back();  // told apart from the next run by its events
  ASSERT_TRUE(replay::writeReplay(best, *stored, error)) << error;
  const std::string unbeaten = readText(best);
  ASSERT_EQ(run(work, "rec", "--scene Stage1 --autoplay --seconds 100").report["result"],
            "success");
  EXPECT_EQ(readText(best), unbeaten);
  // A worse one (two stars) is replaced.
  stored->end.stars = 2;
  ASSERT_TRUE(replay::writeReplay(best, *stored, error)) << error;
  const std::string beaten = readText(best);
#ifdef BC_CRASHPOINTS
  // Killed at the second replay write (last.json first, then the best), before its rename.
  const Result killed = run(work, "rec", "--scene Stage1 --autoplay --seconds 100", 60,
                            "BC_CRASH_REPLAY_AT=2", BC_CRASHPOINTS);
  EXPECT_NE(killed.exitCode, 0);
  EXPECT_EQ(readText(best), beaten);
  EXPECT_TRUE(replay::loadReplay(best, error)) << error;
  EXPECT_TRUE(fs::exists(best.string() + ".tmp"));  // the new bytes stood under the other name
  EXPECT_TRUE(replay::loadReplay(lastOf(work, "rec"), error)) << error;
#endif
  ASSERT_EQ(run(work, "rec", "--scene Stage1 --autoplay --seconds 100").report["result"],
            "success");
  const auto now = replay::loadReplay(best, error);
  ASSERT_TRUE(now) << error;
  EXPECT_EQ(now->end.stars, 3);
  EXPECT_EQ(replay::replayText(*now), readText(lastOf(work, "rec")));
}

}  // namespace

namespace {

// A script that plays a recorded run's taps `lateBy` seconds late (the start tap at 1 s, when
// the music starts from 0).
void writeLateScript(const fs::path& file, const fs::path& replayFile, double lateBy) {
  std::string error;
  const auto r = replay::loadReplay(replayFile, error);
  ASSERT_TRUE(r) << error;
  std::ofstream out(file);
  out << "0.5 click /Canvas/StartPage/StartButton\n1.0 tap\n";
  for (const auto& e : r->events)
    if (e.kind != replay::EventKind::Release) out << (1.0 + e.time + lateBy) << " tap\n";
}

TEST(ReplayRun, TheSuccessPageReplaysTheRunJustPlayed) {
  const fs::path work = workDir();
  std::ofstream(work / "watch.txt") << "78 click /Canvas/GameResult/SuccessButtons/ReplayButton\n";
  const auto played = run(work, "rec", "--scene Stage1 --autoplay --seconds 77");
  ASSERT_EQ(played.report["result"], "success");
  const auto watched = run(
      work, "watch",
      "--scene Stage1 --autoplay --input '" + (work / "watch.txt").string() + "' --seconds 160");
  EXPECT_EQ(watched.report["result"], "success") << watched.output;
  EXPECT_EQ(watched.report["stars"], 3);
  EXPECT_EQ(watched.report["shared"]["runKind"], 2);  // the run shown is the replay
  EXPECT_EQ(watched.report["timing"]["turns"], played.report["timing"]["turns"]);
}

TEST(GhostRun, DrivesTheBestRunAndSaysHowFarBehindTheRunWas) {
  const fs::path work = workDir();
  const auto first = run(work, "rec", "--scene Stage1 --autoplay --seconds 100");
  ASSERT_EQ(first.report["result"], "success");
  EXPECT_FALSE(first.report["ghost"]);  // no best run yet
  const fs::path best = work / "rec" / "replays" / "best-Stage1-normal.json";
  writeLateScript(work / "late.txt", best, 0.045);
  const auto late = run(
      work, "rec", "--scene Stage1 --input '" + (work / "late.txt").string() + "' --seconds 100");
  ASSERT_EQ(late.report["result"], "success") << late.output;
  EXPECT_TRUE(late.report["ghost"]);
  EXPECT_EQ(late.report["result_note"], "检查点1 比最佳落后 45 毫秒\n终点 比最佳落后 45 毫秒");
  // The settings' toggle turns the ghost off.
  std::ofstream(work / "toggle.txt") << "0.5 click /Canvas/TabBar/Tabs/MineTab\n"
                                        "1.0 click /Canvas/MinePage/GhostButton\n";
  const auto toggled =
      run(work, "rec", "--input '" + (work / "toggle.txt").string() + "' --seconds 2");
  EXPECT_EQ(toggled.report["prefs"]["GhostCar"], 0);
  const auto off = run(work, "rec", "--scene Stage1 --autoplay --seconds 100");
  EXPECT_FALSE(off.report["ghost"]);
  EXPECT_EQ(off.report["result_note"], "");
}

}  // namespace
