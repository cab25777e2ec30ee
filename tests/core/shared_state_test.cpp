/*
 * Checks the process-wide statics that carry choices and results from one scene to the next: a
 * reset restores them, starting a stage or passing run options sets them, and a car template kept
 * in one outlives its scene. The first test compares JSON snapshots taken before the changes,
 * after them and after the reset. It stands outside the fixture, whose own reset would come before
 * its first snapshot. The later tests start from reset statics and write leftovers of their own
 * where these matter.
 */
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "core/AwardLists.h"
#include "core/GmaeAtribute.h"
#include "decor/AudioVisable.h"
#include "run/Follow.h"
#include "runpages/ShowPageManager.h"
#include "select/LoadingManager.h"
#include "support/game_engine.h"
#include "support/probe.h"

namespace {

// Each test runs in a process of its own: what this one reads first is a fresh process's state.
TEST(ProcessStatics, TheResetRestoresWhatAFreshProcessHolds) {
  // Has to come before the engine and the assignments below: it is both the baseline each changed
  // value must differ from and the value expected after the reset.
  const nlohmann::json fresh = sharedStateReport();
  bctest::TestEngine home;
  home.load(R"({"templates": [{"name": "Car"}], "objects": [{"name": "Home"}]})");

  // What a session of scenes leaves behind: every member of the shared state and every other
  // process-wide static changed.
  GmaeAtribute::currentStageCheckPoint = 2;
  GmaeAtribute::isShowStart = false;
  GmaeAtribute::isLightFlg = true;
  GmaeAtribute::isLightControlFlg = true;
  GmaeAtribute::isLineFlg = true;
  GmaeAtribute::stars = 3;
  // A real template, because the fresh value is null and the loop below demands a difference.
  GmaeAtribute::currentCarObj = home.world().templates().find("Car");
  GmaeAtribute::isNormal = true;
  GmaeAtribute::currentMusicIndex = 4;
  GmaeAtribute::carHelpLineNum = 9;
  GmaeAtribute::currentOwnStars = 17;
  GmaeAtribute::startButton = false;
  GmaeAtribute::isFirstStageTarget = true;
  GmaeAtribute::runKind = RunKind::Practice;
  GmaeAtribute::runSpeed = 50;
  GmaeAtribute::replayOffsetMs = -30;
  GmaeAtribute::practiceCheckPoint = 2;
  GmaeAtribute::practiceCountIn = true;
  LoadingManager::nextSceneName = "Stage3";
  AwardLists::lastCommonAwardDatas = {"0#2"};
  AwardLists::lastFirstAwardDatas = {"1#100"};
  ShowPageManager::lastResult = "fail";
  ShowPageManager::lastRate = 42;
  AudioVisable::_audioBandBuffer.fill(0.7f);
  Follow::smoothTime = 0.1f;
  const nlohmann::json changed = sharedStateReport();
  // Walks the names of the report, not a list kept here. A member newly added to the report but
  // not assigned above still equals its fresh value and fails by name; otherwise the check after
  // the reset would pass for it without proving anything.
  for (const auto& [name, value] : fresh.items()) {
    if (name == "ItemDataVersion" || name == "StageDataVersion") continue;  // names, not state
    EXPECT_NE(changed[name], value) << name << ": a member this test does not change";
  }

  beatcar::restoreGameStatics();

  EXPECT_EQ(sharedStateReport(), fresh);
  // Fixed values as well, since equality with the snapshot says nothing about what the snapshot
  // held.
  EXPECT_EQ(fresh["currentCarObj"], nullptr);
  EXPECT_TRUE(fresh["isShowStart"]);
  EXPECT_TRUE(fresh["startButton"]);
  EXPECT_EQ(fresh["ItemDataVersion"], "ItemDataFlg0");
  EXPECT_EQ(LoadingManager::nextSceneName, "MainPage");
  EXPECT_TRUE(AwardLists::lastCommonAwardDatas.empty());
  EXPECT_TRUE(AwardLists::lastFirstAwardDatas.empty());
  EXPECT_EQ(ShowPageManager::lastResult, "running");
  EXPECT_EQ(ShowPageManager::lastRate, 0);
  for (float level : AudioVisable::_audioBandBuffer) EXPECT_EQ(level, 0.0f);
  EXPECT_EQ(Follow::smoothTime, 0.5f);
}

struct SharedStateTest : ::testing::Test {
  void SetUp() override { bctest::resetGameStatics(); }
  void TearDown() override { bctest::resetGameStatics(); }
};

TEST_F(SharedStateTest, StageStartPreparesTheRun) {
  struct Case {
    int index;
    bool normal;
    // Two fields split by '#': a first field of 1 turns the light on, a second of 1 makes it
    // switchable. "0#1" therefore expects lightOn false and lightControl true.
    const char* light;
    bool showStart, line, hand, lightOn, lightControl;
  } cases[] = {
      {0, true, "0#0", false, true, true, false, false},  // first stage teaches
      {0, false, "0#0", false, false, false, false, false},
      {3, true, "1#0", true, false, false, true, false},
      {3, false, "0#1", false, false, false, false, true},
      {5, true, "1", true, false, false, true, false},  // no second field: not switchable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + (c.normal ? " normal " : " special ") + c.light);
    // What a previous run left behind.
    GmaeAtribute::currentStageCheckPoint = 2;
    GmaeAtribute::stars = 4;
    // Starting from true shows these two being cleared in every row but the first, which expects
    // them true.
    GmaeAtribute::isLineFlg = GmaeAtribute::isFirstStageTarget = true;
    // The opposite of the expected value, so a call that left the flag alone would fail in every
    // row.
    GmaeAtribute::isShowStart = !c.showStart;

    // The index also becomes the music index, and the last argument the help line number: row {3,
    // ...} expects 3 and 7.
    setStageStartState(c.index, c.normal, c.light, 7);

    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 0);
    EXPECT_EQ(GmaeAtribute::stars, 0);
    EXPECT_EQ(GmaeAtribute::isNormal, c.normal);
    EXPECT_EQ(GmaeAtribute::isShowStart, c.showStart);
    EXPECT_EQ(GmaeAtribute::isLineFlg, c.line);
    EXPECT_EQ(GmaeAtribute::isFirstStageTarget, c.hand);
    EXPECT_EQ(GmaeAtribute::isLightFlg, c.lightOn);
    EXPECT_EQ(GmaeAtribute::isLightControlFlg, c.lightControl);
    EXPECT_EQ(GmaeAtribute::carHelpLineNum, 7);
    EXPECT_EQ(GmaeAtribute::currentMusicIndex, c.index);
  }
}

TEST_F(SharedStateTest, CommandLineModeAndCheckpoint) {
  applyRunStartOptions("special", std::nullopt);
  EXPECT_FALSE(GmaeAtribute::isNormal);
  EXPECT_TRUE(GmaeAtribute::isShowStart);  // no checkpoint: the start page shows as usual
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 0);

  // No reset since the call above, so this also shows "normal" replacing the "special" already
  // set.
  applyRunStartOptions("normal", 2);
  EXPECT_TRUE(GmaeAtribute::isNormal);
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
  EXPECT_FALSE(GmaeAtribute::isShowStart);  // a practice start, as after a revive
}

// The chosen car is a template of the home scene, which is freed before the stage is created.
TEST_F(SharedStateTest, TheChosenCarOutlivesTheSceneAndRegistryItCameFrom) {
  {
    bctest::TestEngine home;
    bctest::registerProbe(home.registry);
    // The Probe on Body refers to its sibling Lights by path, which gives the template an inner
    // reference that a copy must redirect.
    home.load(R"({"templates": [{"name": "Car", "children": [
                   {"name": "Lights", "active": false},
                   {"name": "Body", "components": [
                     {"class": "Probe", "number": 7, "target": "/Car/Lights"}]}]}],
                 "objects": [{"name": "Home"}]})");
    // From the closing brace on, this static is what still refers to the template, so it has to
    // keep the whole tree alive without the home world.
    GmaeAtribute::currentCarObj = home.world().templates().find("Car");
  }  // the home world and its registry are gone

  ASSERT_TRUE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "Car");

  bctest::TestEngine stage;
  // The stage has a registry of its own, so the class is registered a second time.
  bctest::registerProbe(stage.registry);
  bc::World& w = stage.load(R"({"objects": [{"name": "Runner"}]})");
  bc::Object& car = w.instantiate(*GmaeAtribute::currentCarObj, &stage.obj("/Runner"));
  ASSERT_EQ(car.childCount(), 2u);
  EXPECT_EQ(car.child(0)->name(), "Lights");
  EXPECT_FALSE(car.child(0)->activeSelf());
  auto* probe = car.child(1)->get<bctest::Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->number, 7);
  EXPECT_EQ(probe->target, car.child(0));  // re-pointed into the copy, not into the kept tree
  EXPECT_EQ(probe->calls.front(), "create");
}

}  // namespace
