/*
 * Opens the run stage, calls the page's button handlers directly and steps frames, then reads back
 * flags, pictures, dialogs and stored balances. The page takes its state from the static game
 * attributes, so a test that needs other values sets them before openStage(), and the loops over
 * cases reset them first. A purchase takes two calls: the page's handler opens the hint dialog,
 * and the dialog's own button handler confirms it.
 */
#include "runpages_test_support.h"

namespace {

using bctest::RunPagesTest;

// The test runs no frames itself, so these values must already hold once the stage is open.
TEST_F(RunPagesTest, CreationPreparesTheResultPageAndTheStarCounter) {
  openStage();
  EXPECT_EQ(g.text("/Canvas/StarCount"), "获得星数：0");
  auto& slider = g.get<bc::Slider>("/Canvas/Result/Bar");
  EXPECT_EQ(slider.maxValue, 1);
  EXPECT_EQ(slider.value, 0);
  EXPECT_EQ(g.get<bc::UiImage>("/Canvas/Result/Fill").fillAmount, 0);
  for (const char* p :
       {"/Canvas/Result/FailButtons", "/Canvas/Result/SuccessButtons", "/Canvas/Result/Award",
        "/Canvas/Result/Award/Award1", "/Canvas/Result/Award/Award2"})
    EXPECT_FALSE(shown(p)) << p;
}

// A tap begins the run only while startButton is true. Creation sets it when no start page is due;
// otherwise StartGameHandler() does.
TEST_F(RunPagesTest, StartPageGatesTheFirstTap) {
  struct Case {
    bool showStart, line;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showStart);
    bctest::resetGameStatics();
    GmaeAtribute::isShowStart = c.showStart;
    GmaeAtribute::isLineFlg = c.line;
    // The counter starts when the source is attached: tapAt(2) falls within the first three
    // frames, and tapAt(5) is the second of the two run after the page closes.
    bctest::Taps taps;
    taps.tapAt(2);
    openStage();
    g.t.engine->setInputSource(&taps);
    EXPECT_EQ(shown("/Canvas/StartPage"), c.showStart);
    EXPECT_EQ(GmaeAtribute::startButton, !c.showStart);
    EXPECT_EQ(shown("/HelpLine"), c.line);
    g.frames(3);
    EXPECT_EQ(runner().start, !c.showStart);  // a tap while the start page shows does nothing
    if (c.showStart) {
      pages->StartGameHandler();
      EXPECT_FALSE(shown("/Canvas/StartPage"));
      EXPECT_TRUE(GmaeAtribute::startButton);
      taps.tapAt(5);
      g.frames(2);
      EXPECT_TRUE(runner().start);
    }
    // taps lives for one pass of the loop, so the engine must drop its pointer before then.
    g.t.engine->setInputSource(nullptr);
  }
}

// The fade's progress covers all nine updates although alpha changes on three of them: 0.2 + 0.6 *
// 9 / 60 = 0.29.
TEST_F(RunPagesTest, TutorialHandPulsesOnEveryThirdUpdateUntilTheRunStarts) {
  GmaeAtribute::isShowStart = false;
  GmaeAtribute::isFirstStageTarget = true;
  openStage();
  bc::Object& hand = g.obj("/Canvas/Hand");
  auto& alpha = g.get<bc::AlphaGroup>("/Canvas/Hand").alpha;
  EXPECT_TRUE(hand.activeSelf());
  std::vector<int> changedOn;
  float last = alpha;
  for (int update = 1; update <= 9; ++update) {
    g.frames(1);
    if (alpha != last) changedOn.push_back(update);
    last = alpha;
  }
  EXPECT_EQ(changedOn, (std::vector<int>{3, 6, 9}));
  EXPECT_NEAR(alpha, 0.2f + 0.6f * 9 / 60.0f, 1e-4f);  // linear 0.2 -> 0.8 over one second
  EXPECT_EQ(pages->HandUpdateTimes, 9);

  // Hiding the hand is not enough: its tween must go too.
  pages->stopHandTarget();
  EXPECT_FALSE(hand.activeSelf());
  EXPECT_EQ(g.t.world().tweens().countFor(hand), 0u);
}

TEST_F(RunPagesTest, WithoutTheTutorialTheHandIsLeftAlone) {
  openStage();
  bc::Object& hand = g.obj("/Canvas/Hand");
  // Forced visible so that a hide by stopHandTarget() would be noticed.
  hand.setActive(true);  // whatever the scene shows
  pages->stopHandTarget();
  EXPECT_TRUE(hand.activeSelf());
  EXPECT_EQ(pages->HandUpdateTimes, 0);
}

TEST_F(RunPagesTest, GuideLineButtonTogglesFlagLineAndPicture) {
  openStage();
  // Two distinct pictures, so that the pointer comparison tells which one the handler chose.
  pages->lineSprite0 = bctest::picture("off");
  pages->lineSprite1 = bctest::picture("on");
  auto& image = g.get<bc::UiImage>("/Canvas/LineButton");
  pages->LineClickHandler();
  EXPECT_TRUE(GmaeAtribute::isLineFlg);
  EXPECT_TRUE(shown("/HelpLine"));
  EXPECT_EQ(image.sprite, pages->lineSprite1);
  pages->LineClickHandler();
  EXPECT_FALSE(GmaeAtribute::isLineFlg);
  EXPECT_FALSE(shown("/HelpLine"));
  EXPECT_EQ(image.sprite, pages->lineSprite0);
}

TEST_F(RunPagesTest, HeadlightButtonSwitchesOnlyWhereTheStageAllowsIt) {
  struct Case {
    const char* name;
    bool on, control;
    bool onAfter, notice;
  } cases[] = {
      {"lights on switch off even without control", true, false, false, false},
      {"lights off, no control: the notice only", false, false, false, true},
      {"lights off with control switch on", false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bctest::resetGameStatics();
    GmaeAtribute::isLightFlg = c.on;
    GmaeAtribute::isLightControlFlg = c.control;
    openStage();
    // One call must keep the static flag and the runner's light object in step, and show the
    // notice only when switching on is refused.
    pages->LightClickHandler();
    EXPECT_EQ(GmaeAtribute::isLightFlg, c.onAfter);
    EXPECT_EQ(runner().lightObj->activeSelf(), c.onAfter);
    EXPECT_EQ(dialogShown(), c.notice);
    if (c.notice) {
      EXPECT_EQ(dialogTitle(), "温馨提示");
      EXPECT_EQ(g.text("/Canvas/HintPage/Panel/Info"), "场景光线充足,无须打开车灯");
      EXPECT_EQ(g.text("/Canvas/HintPage/Panel/ButtonLabel"), "关 闭");
    }
  }
}

// The balance is checked on confirming, not on opening: with 99 the offer still appears and
// ButtonHandler() turns it into the refusal. With 100 the same two calls set lifeFlg and leave 0.
TEST_F(RunPagesTest, ExtraReviveIsBoughtOnceForOneHundredDiamonds) {
  openStage();
  pages->lifeSprite1 = bctest::picture("bought");
  g.prefs().setInt("MainZuanshi", 99);
  pages->LifeClickHandler();
  EXPECT_EQ(dialogTitle(), "本关增加1次复活?");
  EXPECT_EQ(g.text("/Canvas/HintPage/Panel/Info"), "需花费100(5折)钻石");
  HintManager::instance->ButtonHandler();
  EXPECT_EQ(dialogTitle(), "本次花费钻石不足");
  EXPECT_FALSE(pages->lifeFlg);

  g.prefs().setInt("MainZuanshi", 100);
  pages->LifeClickHandler();
  HintManager::instance->ButtonHandler();
  EXPECT_TRUE(pages->lifeFlg);
  EXPECT_EQ(g.get<bc::UiImage>("/Canvas/LifeButton").sprite, pages->lifeSprite1);
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 0);

  g.frames(10);
  pages->LifeClickHandler();  // bought already: no dialog
  EXPECT_FALSE(dialogShown());
}

// A practice fail restarts by itself at its checkpoint: its run page offers no revive to buy, and
// nothing is charged for one.
TEST_F(RunPagesTest, PracticeHasNoExtraReviveToBuy) {
  // The normal run is the counterpart that proves button and dialog do appear on this stage. In
  // practice the handler is called although its button is hidden, so it must refuse by itself.
  for (const int kind : {RunKind::Normal, RunKind::Practice}) {
    const bool practice = kind == RunKind::Practice;
    SCOPED_TRACE(practice ? "practice" : "normal");
    bctest::resetGameStatics();
    GmaeAtribute::runKind = kind;
    openStage();
    g.prefs().setInt("MainZuanshi", 100);
    EXPECT_EQ(g.obj("/Canvas/LifeButton").activeSelf(), !practice);
    pages->LifeClickHandler();
    EXPECT_EQ(dialogShown(), !practice);
  }
}

TEST_F(RunPagesTest, BackHomeGivesTheStartEnergyBack) {
  g.prefs().setInt("ItemDataFlg0", 1);
  g.prefs().setString("ShandianDate", "2026-01-01");
  openStage();
  // Written after openStage(), so creation cannot change the 0 that the refund is counted from.
  g.prefs().setInt("MainShandian", 0);  // the start spent the last one
  pages->BackHomeHandler();
  EXPECT_EQ(g.prefs().getInt("MainShandian"), 1);
  // The refund is stored at once, but the scene change takes a frame. The balance is read again
  // afterwards because loading the main page could alter it.
  g.frames(1);
  EXPECT_EQ(g.t.scenes.activeName(), "MainPage");
  EXPECT_EQ(g.prefs().getInt("MainShandian"), 1);  // no top-up on the same day
}

}  // namespace
