/*
 * Checks the process-wide GmaeAtribute values that carry choices from the home scene into a stage.
 * One test reads the untouched initial values, two check what setStageStartState and
 * applyRunStartOptions write, and the last carries a car from one engine into another. As the
 * values are statics, they pass from test to test within the binary, so the first test depends on
 * running before the others and the fixture resets them around each of its own.
 */
#include <gtest/gtest.h>

#include "core/GmaeAtribute.h"
#include "support/game_engine.h"
#include "support/probe.h"

namespace {

// First in the binary: nothing has touched the shared state yet.
TEST(SharedState, FreshProcessHoldsTheInitialValues) {
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 0);
  EXPECT_TRUE(GmaeAtribute::isShowStart);
  EXPECT_TRUE(GmaeAtribute::startButton);
  EXPECT_FALSE(GmaeAtribute::isLightFlg);
  EXPECT_FALSE(GmaeAtribute::isLightControlFlg);
  EXPECT_FALSE(GmaeAtribute::isLineFlg);
  EXPECT_FALSE(GmaeAtribute::isNormal);
  EXPECT_FALSE(GmaeAtribute::isFirstStageTarget);
  EXPECT_EQ(GmaeAtribute::stars, 0);
  EXPECT_EQ(GmaeAtribute::currentMusicIndex, 0);
  EXPECT_EQ(GmaeAtribute::carHelpLineNum, 0);
  EXPECT_EQ(GmaeAtribute::currentOwnStars, 0);
  EXPECT_FALSE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::ItemDataVersion, "ItemDataFlg0");
  EXPECT_EQ(GmaeAtribute::StageDataVersion, "StageDataFlg0");
}

struct SharedStateTest : ::testing::Test {
  // Resetting before the test removes what other suites left in the statics, and resetting after
  // it keeps this test's flags and car from reaching the next suite.
  void SetUp() override { bctest::resetGameStatics(); }
  void TearDown() override { bctest::resetGameStatics(); }
};

TEST_F(SharedStateTest, StageStartPreparesTheRun) {
  struct Case {
    int index;
    bool normal;
    // The field before the # sets isLightFlg and the one after it isLightControlFlg: "1#0" is lit
    // and cannot be switched, "0#1" starts dark and can be.
    const char* light;
    // In these rows the start page shows only for a normal stage after the first, while the line
    // and the hand appear only for index 0 in normal mode.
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
    GmaeAtribute::isLineFlg = GmaeAtribute::isFirstStageTarget = true;
    // The flag starts as the opposite of the expected value, so the check passes only if the call
    // really writes it.
    GmaeAtribute::isShowStart = !c.showStart;

    // The help line number 7 is passed through unchanged, and the stage index doubles as the music
    // index.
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

  // This runs on top of the first call without a reset, so "normal" has to overwrite the mode left
  // by "special".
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
    // The probe's target is a path inside the template itself, which makes it possible to see
    // below whether a copy points to its own Lights or to the original's.
    home.load(R"({"templates": [{"name": "Car", "children": [
                   {"name": "Lights", "active": false},
                   {"name": "Body", "components": [
                     {"class": "Probe", "number": 7, "target": "/Car/Lights"}]}]}],
                 "objects": [{"name": "Home"}]})");
    // The static has to keep the template tree alive on its own, since the world that created it
    // is destroyed at the end of this block.
    GmaeAtribute::currentCarObj = home.world().templates().find("Car");
  }  // the home world and its registry are gone

  ASSERT_TRUE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "Car");

  bctest::TestEngine stage;
  bctest::registerProbe(stage.registry);
  bc::World& w = stage.load(R"({"objects": [{"name": "Runner"}]})");
  bc::Object& car = w.instantiate(*GmaeAtribute::currentCarObj, &stage.obj("/Runner"));
  // The count is asserted first because the lines below use both children without a null check.
  ASSERT_EQ(car.childCount(), 2u);
  EXPECT_EQ(car.child(0)->name(), "Lights");
  // The inactive state belongs to what is copied; a copy that reset it would switch the lights on.
  EXPECT_FALSE(car.child(0)->activeSelf());
  auto* probe = car.child(1)->get<bctest::Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->number, 7);
  EXPECT_EQ(probe->target, car.child(0));  // re-pointed into the copy, not into the kept tree
  EXPECT_EQ(probe->calls.front(), "create");
}

}  // namespace
