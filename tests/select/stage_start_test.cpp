/*
 * Checks what the start button does on the selected stage: refuse with a dialog, or spend energy,
 * fill the shared run state and ask for the loading scene. Each case seeds the records, opens the
 * page and then overwrites the shared state with marker values, so that after the press a test can
 * tell fields that were written from fields that were left alone. A refusal must keep every
 * marker, and a start must replace them with values derived from the stage and the mode.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/GmaeAtribute.h"
#include "select/LoadingManager.h"
#include "select/carousel_support.h"

namespace {

using bctest::CarouselTest;

struct StageStartTest : CarouselTest {
  // Shared values that no refusal may touch.
  void markSharedState() {
    // The numbers and the scene name differ from what a start in these tests writes, for example 2
    // against 0 here and 99 against 11 for the help line, so a stray write shows up.
    GmaeAtribute::currentStageCheckPoint = 2;
    GmaeAtribute::isLightFlg = true;
    GmaeAtribute::isLightControlFlg = true;
    GmaeAtribute::carHelpLineNum = 99;
    GmaeAtribute::isLineFlg = true;
    GmaeAtribute::stars = 3;
    GmaeAtribute::isNormal = false;
    GmaeAtribute::isFirstStageTarget = true;
    GmaeAtribute::isShowStart = true;
    GmaeAtribute::currentMusicIndex = 5;
    LoadingManager::nextSceneName = "Untouched";
  }
  void expectSharedStateUntouched() {
    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
    EXPECT_TRUE(GmaeAtribute::isLightFlg);
    EXPECT_TRUE(GmaeAtribute::isLightControlFlg);
    EXPECT_EQ(GmaeAtribute::carHelpLineNum, 99);
    EXPECT_TRUE(GmaeAtribute::isLineFlg);
    EXPECT_EQ(GmaeAtribute::stars, 3);
    EXPECT_FALSE(GmaeAtribute::isNormal);
    EXPECT_TRUE(GmaeAtribute::isFirstStageTarget);
    EXPECT_TRUE(GmaeAtribute::isShowStart);
    EXPECT_EQ(GmaeAtribute::currentMusicIndex, 5);
    EXPECT_EQ(LoadingManager::nextSceneName, "Untouched");
  }
  // Taking a request also clears it, so a second call reports only a scene asked for since the
  // first.
  std::optional<std::string> requestedScene() { return g.t.scenes.takeRequest(); }
  // The next scene name is static and would otherwise carry over into later tests in the same
  // process.
  void TearDown() override { LoadingManager::nextSceneName = "MainPage"; }
};

TEST_F(StageStartTest, RefusalsComeInTheirOrderAndChangeNothing) {
  // The lock is checked first, then a scene name of -1, then the energy. The first row meets all
  // three conditions and must report the lock; the third meets the last two and must report the
  // coming stage. Energy below zero is refused like zero.
  struct Case {
    const char* record;  // normal record of the selected stage 2
    const char* scene;
    int energy;
    const char* title;
    const char* info;
  } cases[] = {
      {"-1#0#0", "-1", 0, "请先解锁本关", ""},
      {"-1#0#0", "Stage2", 5, "请先解锁本关", ""},
      {"0#0#0", "-1", 0, "感谢您试玩", "新关卡将于8月1日开启"},
      {"0#0#0", "Stage2", 0, "体力不足", "请购买体力开始游戏"},
      {"0#0#0", "Stage2", -3, "体力不足", "请购买体力开始游戏"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " " + c.scene + " " + std::to_string(c.energy));
    seeded();
    g.prefs().setInt("CurrentFinishStage", 1);
    g.prefs().setString("Stage2", c.record);
    // The second lightControl entry holds a date instead of two numbers, and the dialog for a
    // stage without a scene puts that text into its message.
    open({.cards = 3,
          .stageName = {"Stage1", c.scene, "Stage3"},
          .lightControl = {"0#1", "8月1日", "0#1"}});
    g.prefs().setInt("MainShandian", c.energy);
    markSharedState();

    helper->startMusicHandler();
    EXPECT_EQ(dialogTitle(), c.title);
    EXPECT_EQ(dialogInfo(), c.info);
    EXPECT_TRUE(shown("/Canvas/Page"));
    EXPECT_EQ(g.prefs().getInt("MainShandian"), c.energy);
    expectSharedStateUntouched();
    EXPECT_EQ(requestedScene(), std::nullopt);
  }
}

TEST_F(StageStartTest, StartSpendsOneEnergyAndSetsUpTheRun) {
  // The help line and the hand belong only to the first stage in normal mode, and showStart only
  // to a later stage in normal mode. The two light flags come from the stage's lightControl entry
  // in either mode: "1#0" gives light on and control off, "0#1" the reverse.
  struct Case {
    int stage;
    bool special;
    bool showStart, line, hand;
    bool light, lightControl;
  } cases[] = {
      {0, false, false, true, true, true, false},
      {0, true, false, false, false, true, false},
      {2, false, true, false, false, false, true},
      {2, true, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + (c.special ? " special" : " normal"));
    seeded();
    for (const char* key : {"Stage1", "StageS1", "Stage3", "StageS3"})
      g.prefs().setString(key, "0#0#0");
    g.prefs().setInt("CurrentFinishStage", c.stage);
    open({.cards = 3,
          .stageName = {"Stage1", "Stage2", "Stage3"},
          .lightControl = {"1#0", "0#0", "0#1"}});
    g.prefs().setInt("CurrentCarNo", 1);
    // Exactly one unit, so a single start empties the store and the second press below has to be
    // refused.
    g.prefs().setInt("MainShandian", 1);
    markSharedState();
    if (c.special) helper->switchRightTabHandler();

    helper->startMusicHandler();
    EXPECT_FALSE(shown("/Canvas/Page"));
    EXPECT_EQ(g.prefs().getInt("MainShandian"), 0);
    EXPECT_EQ(g.text("/Canvas/Energy"), "0/10");
    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 0);
    EXPECT_EQ(GmaeAtribute::isShowStart, c.showStart);
    EXPECT_EQ(GmaeAtribute::isLineFlg, c.line);
    EXPECT_EQ(GmaeAtribute::isFirstStageTarget, c.hand);
    EXPECT_EQ(GmaeAtribute::isNormal, !c.special);
    EXPECT_EQ(GmaeAtribute::isLightFlg, c.light);
    EXPECT_EQ(GmaeAtribute::isLightControlFlg, c.lightControl);
    EXPECT_EQ(GmaeAtribute::carHelpLineNum, 11);
    EXPECT_EQ(GmaeAtribute::stars, 0);
    EXPECT_EQ(GmaeAtribute::currentMusicIndex, c.stage);
    // Stages count from zero and scene names from one: stage 2 loads "Stage3". The request itself
    // names the loading scene, which finds its target in nextSceneName.
    EXPECT_EQ(LoadingManager::nextSceneName, "Stage" + std::to_string(c.stage + 1));
    EXPECT_EQ(requestedScene(), "Loading");

    // The energy is gone: the next press is refused.
    markSharedState();
    helper->startMusicHandler();
    EXPECT_EQ(dialogTitle(), "体力不足");
    expectSharedStateUntouched();
    EXPECT_EQ(requestedScene(), std::nullopt);
  }
}

}  // namespace
