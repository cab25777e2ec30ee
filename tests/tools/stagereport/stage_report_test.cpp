// The stage report's figures on a small description, the rules of the difficulty curve and the
// unlock totals, and both rules over the shipped stages.
#include "stagereport/stage_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

using stagereport::StageFigures;
using ::testing::HasSubstr;

// Parses a minimal stage whose figures the tests can work out by hand. The extra text is pasted in
// just before the closing brace, so it must be empty or start with a comma to keep the JSON valid.
stagebuilder::StageDescription describe(const char* extra) {
  const auto j = nlohmann::json::parse(std::string(R"({
    "scene": "Fixture", "title": "F", "music": "m", "speed": 10,
    "turns": [4, 5.5, 6.5, 8, 8.75, 10, 12, 16],
    "slides": [{"start": 11.5, "end": 15}],
    "end": {"trigger": 24, "ending": 28},
    "carousel": {"index": 3, "lightControl": "0#1", "previewStart": 1, "unlock": 5,
                 "commonAward": "", "firstAward": ""})") +
                                       extra + "}");
  return stagebuilder::parseDescription(j, "fixture.json");
}

TEST(StageFigures, CountTurnsOffBeatsSlidesAndSpeedChangesOnTheBeatGrid) {
  // 120 bpm: the 24 beats to the end trigger last 12 s.
  const auto beats = stagebuilder::BeatTimes::fromTempo(120, 40);
  // The turns at 5.5, 6.5 and 8.75 miss whole beats, which gives 3 of 8 off the beat.
  const StageFigures plain = stagereport::measureStage(describe(""), beats);
  EXPECT_DOUBLE_EQ(plain.tempo, 120);
  EXPECT_DOUBLE_EQ(plain.seconds, 12);
  EXPECT_EQ(plain.turns, 8);
  // Eight turns over 12 s scale to 40 a minute.
  EXPECT_DOUBLE_EQ(plain.turnsPerMinute, 40);
  EXPECT_DOUBLE_EQ(plain.offBeatShare, 3.0 / 8);
  EXPECT_EQ(plain.slides, 1);
  // The slide runs from beat 11.5 to 15, so 3.5 beats at 0.5 s each last 1.75 s.
  EXPECT_DOUBLE_EQ(plain.slideSeconds, 1.75);
  EXPECT_EQ(plain.speedChanges, 0);
  EXPECT_FALSE(plain.rest);
  EXPECT_EQ(plain.index, 3);
  // The turn rate is weighted up by the off-beat share, 40 * 1.375 = 55, and the seconds of
  // sliding per minute, 8.75, are added, giving 63.75.
  EXPECT_DOUBLE_EQ(plain.difficulty, 40 * (1 + 3.0 / 8) + 1.75 * 60 / 12);

  // The same stage with one speed change and the rest flag. Together they must raise the
  // difficulty by exactly 4, from 63.75 to 67.75.
  const StageFigures changed =
      stagereport::measureStage(describe(R"(, "speedChange": {"beat": 9}, "rest": true)"), beats);
  EXPECT_EQ(changed.speedChanges, 1);
  EXPECT_TRUE(changed.rest);
  EXPECT_DOUBLE_EQ(changed.difficulty, plain.difficulty + 4);
}

// Makes figures by hand, setting only what the curve and unlock tests use. The scene name doubles
// as the title, which is why the expected messages read "B (B)".
StageFigures stage(const char* scene, double difficulty, bool rest = false, int unlock = 0) {
  StageFigures s;
  s.scene = scene;
  s.title = scene;
  s.difficulty = difficulty;
  s.rest = rest;
  s.unlock = unlock;
  return s;
}

// The cases bracket the 5% tolerance: 96 after 100 is a 4% dip and passes, while 90 after 100 is a
// 10% dip and fails. A rest stage may go far lower, but it needs a harder stage right before it
// that is not itself a rest.
TEST(DifficultyCurve, MayDipOnlyAtARestStageAfterAHarderOne) {
  struct Case {
    const char* what;
    std::vector<StageFigures> stages;
    // Matched as a substring, so a case can give just the part of the message that identifies the
    // stage and the rule.
    const char* fault;  // nullptr: none
  } cases[] = {
      {"rising", {stage("A", 50), stage("B", 60), stage("C", 70)}, nullptr},
      {"within the step", {stage("A", 100), stage("B", 96)}, nullptr},
      {"falling", {stage("A", 100), stage("B", 90)}, "B (B): difficulty 90 falls more than 5%"},
      {"a rest, then back up",
       {stage("A", 100), stage("R", 40, true), stage("B", 98), stage("C", 110)},
       nullptr},
      // After a rest the next stage answers to the stage before the rest, not to the rest.
      {"after a rest, still below",
       {stage("A", 100), stage("R", 40, true), stage("B", 60)},
       "B (B): difficulty 60 falls more than 5% below A (A) at 100"},
      {"a rest no easier",
       {stage("A", 100), stage("R", 100, true)},
       "R (R): a rest stage at 100 is no easier than A (A) at 100"},
      {"two rests", {stage("A", 100), stage("R", 40, true), stage("S", 30, true)}, "S (S)"},
      {"a rest first", {stage("R", 10, true), stage("A", 20)}, "R (R): a rest stage must follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto faults = stagereport::curveFaults(c.stages);
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      // Exactly one fault is required, so a single bad stage must not set off further messages.
      // The assertion also guards the index on the next line.
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_THAT(faults[0], HasSubstr(c.fault));
    }
  }
}

// Each stage in the fair list asks for the highest unlock count the rule allows. The formula gives
// 0, 2, 4 and so on up to 18 for the tenth stage, then 19 and 21.
TEST(UnlockTotals, OpenWithTwoStarsOnMostStagesBefore) {
  std::vector<StageFigures> fair;
  // Two stars a stage, one on the tenth: the eleventh stage opens at 19, the twelfth at 21.
  for (int i = 0; i < 12; ++i) fair.push_back(stage("S", 0, false, 2 * i - (i >= 10 ? 1 : 0)));
  EXPECT_TRUE(stagereport::unlockFaults(fair).empty());
  // One star above the limit of 21 is enough to be reported.
  fair.back().unlock = 22;
  EXPECT_THAT(
      stagereport::unlockFaults(fair),
      ::testing::ElementsAre(HasSubstr("needs 22 stars; two on most stages before it give 21")));
  // 18 is well within the limit but below the 19 of the stage before, so only the rule that counts
  // must not fall is broken.
  fair.back().unlock = 18;
  EXPECT_THAT(stagereport::unlockFaults(fair),
              ::testing::ElementsAre(HasSubstr("needs fewer stars than the stage before it")));
}

TEST(ShippedStages, ClimbTheDifficultyCurveAndUnlockWithTwoStarsOnMost) {
  const auto stages = stagereport::measureAll(BC_ASSET_DIR, BC_GENERATED_DIR);
  // Without this an empty list would pass the checks below without testing anything.
  ASSERT_FALSE(stages.empty());
  for (const auto& f : stagereport::curveFaults(stages)) ADD_FAILURE() << f;
  for (const auto& f : stagereport::unlockFaults(stages)) ADD_FAILURE() << f;
  for (const auto& s : stages) {
    SCOPED_TRACE(s.scene);
    // Loudness may be absent, so its presence is asserted before it is dereferenced. A stage
    // without it ends the whole test here.
    ASSERT_TRUE(s.lufs);
    EXPECT_NEAR(*s.lufs, -14, 1);
    if (s.index >= 6) {
      // The later stages: a slide section and at least three kinds of set piece each.
      EXPECT_GE(s.slides, 1);
      EXPECT_GE(s.sceneryClasses, 3);
    }
  }
}

TEST(StageReportTool, PrintsTheTableAndFailsOnAMissingFolder) {
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "test-scratch" / "stage_report";
  // Starting from an empty folder removes output left by an earlier run and ensures that the
  // "nowhere" folder used below does not exist.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto out = dir / "out.txt";
  auto run = [&](const std::string& assets) {
    // The error stream is redirected after the output stream, so both land in the same file and
    // the failure message can be read back from it.
    const std::string cmd = std::string("'") + BC_STAGE_REPORT + "' --assets '" + assets +
                            "' --generated '" BC_GENERATED_DIR "' > '" + out.string() + "' 2>&1";
    // The value from system() is a platform-defined status, not necessarily the tool's exit code,
    // so the checks only compare it with zero.
    const int code = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return std::make_pair(code, s.str());
  };
  const auto [ok, table] = run(BC_ASSET_DIR);
  EXPECT_EQ(ok, 0) << table;
  EXPECT_THAT(table, HasSubstr("| stage | title | bpm |"));
  EXPECT_THAT(table, HasSubstr("| Stage1 | "));
  EXPECT_THAT(table, ::testing::ContainsRegex("\\| 2 \\(2\\): [0-9.]+ [0-9.]+ \\|"))
      << "Stage1's two set pieces with their seconds in view";
  const auto [bad, message] = run((dir / "nowhere").string());
  EXPECT_NE(bad, 0);
  EXPECT_THAT(message, HasSubstr("nowhere/stages: no such folder"));
}

}  // namespace
