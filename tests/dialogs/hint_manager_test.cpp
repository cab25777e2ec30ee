/*
 * Drives a HintManager in a small loaded scene and reads back the stored diamonds, the texts and
 * whether the page is active. ShowDialog opens either a purchase, whose button charges the cost
 * and runs the action, or a notice, whose button just closes. The charge and the action happen
 * inside ButtonHandler, so they are checked right after it. The page goes away over the following
 * frames, so the tests run some frames before they expect it hidden.
 */
#include <gtest/gtest.h>

#include "support/game_engine.h"

namespace {

// A dialog with its page, panel and texts, and the top bar it refreshes after a charge.
const char* kDialogScene = R"({"objects": [
  {"name": "Diamonds", "components": [{"class": "Text", "text": "stale"}]},
  {"name": "Home", "components": [{"class": "MainPageController", "MainZuanshiText": "/Diamonds"}]},
  {"name": "Page", "active": false, "children": [
    {"name": "Panel", "scale": [0, 0, 0], "children": [
      {"name": "Title", "components": [{"class": "Text"}]},
      {"name": "Info", "components": [{"class": "Text"}]},
      {"name": "Label", "components": [{"class": "Text"}]}]}]},
  {"name": "Hint", "components": [{"class": "HintManager", "HintPage": "/Page",
    "AddDialogObj": "/Page/Panel", "TitleText": "/Page/Panel/Title",
    "InfoText": "/Page/Panel/Info", "ButtonText": "/Page/Panel/Label"}]}]})";

struct HintManagerTest : ::testing::Test {
  bctest::GameEngine g;
  HintManager* hint = nullptr;
  int actions = 0;
  void SetUp() override {
    g.t.load(kDialogScene);
    // Read after the load, because the instance comes from the scene's Hint object.
    hint = HintManager::instance;
    ASSERT_NE(hint, nullptr);
  }
  // Sets the balance and opens a purchase. The info text names 200 whatever the cost is; the
  // charge follows the cost argument.
  void buy(int diamonds, int cost) {
    g.prefs().setInt("MainZuanshi", diamonds);
    hint->ShowDialog("购买复活爱心×1", "需花费200钻石", cost, true, [this] { ++actions; });
  }
  bool pageShown() { return g.obj("/Page").activeSelf(); }
  std::string title() { return g.text("/Page/Panel/Title"); }
  std::string label() { return g.text("/Page/Panel/Label"); }
};

TEST_F(HintManagerTest, TooFewDiamondsTurnsTheDialogIntoTheShortageNotice) {
  buy(150, 200);
  EXPECT_EQ(label(), "确 定");
  // 150 is less than 200, so this press rewrites the open dialog instead of closing it.
  hint->ButtonHandler();
  EXPECT_EQ(title(), "本次花费钻石不足");
  EXPECT_EQ(g.text("/Page/Panel/Info"), "");
  EXPECT_EQ(label(), "关 闭");
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 150);
  EXPECT_EQ(actions, 0);

  hint->ButtonHandler();  // now a close button: nothing charged, the dropped action stays dropped
  g.frames(10);
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 150);
  EXPECT_EQ(actions, 0);
}

TEST_F(HintManagerTest, EnoughDiamondsChargeRefreshTheTopBarAndRunTheActionOnce) {
  struct Case {
    int diamonds, cost, left;
  } cases[] = {{200, 200, 0}, {250, 200, 50}, {30, 0, 30}};
  // A balance equal to the cost is enough, and a cost of 0 still runs the action. The ten frames
  // at the end of each round let the page close before the next dialog opens.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diamonds);
    actions = 0;
    buy(c.diamonds, c.cost);
    hint->ButtonHandler();
    EXPECT_EQ(g.prefs().getInt("MainZuanshi"), c.left);
    // The text starts as "stale" and the expected number changes in each round, so a match needs a
    // fresh update every time.
    EXPECT_EQ(g.text("/Diamonds"), std::to_string(c.left));
    EXPECT_EQ(actions, 1);
    g.frames(10);
    EXPECT_FALSE(pageShown());
  }
}

TEST_F(HintManagerTest, ClosingNeverChargesOrRunsTheAction) {
  buy(500, 200);
  hint->CloseHandler();
  g.frames(10);
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 500);
  EXPECT_EQ(actions, 0);

  // A notice: its button only closes.
  hint->ShowDialog("请先解锁本关", "", 0, false, nullptr);
  EXPECT_EQ(label(), "关 闭");
  hint->ButtonHandler();
  g.frames(10);
  EXPECT_FALSE(pageShown());
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 500);
}

TEST_F(HintManagerTest, PurchaseWithoutAnActionChargesAndCloses) {
  g.prefs().setInt("MainZuanshi", 300);
  // With a null action the charge still goes through: 300 - 100 = 200.
  hint->ShowDialog("t", "i", 100, true, nullptr);
  hint->ButtonHandler();
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 200);
  g.frames(10);
  EXPECT_FALSE(pageShown());
}

TEST_F(HintManagerTest, PanelGrowsInFourTenthsAndShrinksInATenth) {
  bc::Object& panel = g.obj("/Page/Panel");
  hint->ShowDialog("a", "b", 0, false, nullptr);
  EXPECT_TRUE(pageShown());
  g.frames(12);  // 0.2 s
  // Halfway through the 0.4 s a steady growth would be at 0.5, so the panel has to grow faster at
  // the start.
  EXPECT_GT(panel.localScale().x, 0.5f);
  EXPECT_LT(panel.localScale().x, 1.0f);
  // 25 frames in all, about 0.42 s, just past the end of the growth.
  g.frames(13);
  EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f);

  hint->CloseHandler();
  g.frames(3);
  EXPECT_TRUE(pageShown());  // the page stays until the shrink is over
  // Seven frames are about 0.12 s, past the 0.1 s shrink.
  g.frames(4);
  EXPECT_FALSE(pageShown());
  EXPECT_FLOAT_EQ(panel.localScale().x, 0.0f);
}

TEST_F(HintManagerTest, OpeningWhileClosingKeepsTheNewDialogShown) {
  hint->ShowDialog("first", "", 0, false, nullptr);
  g.frames(30);
  hint->CloseHandler();
  // Two frames are about 0.03 s, so the second dialog opens in the middle of the shrink. The
  // hiding that the close still has pending must not reach the new dialog.
  g.frames(2);
  hint->ShowDialog("second", "", 0, false, nullptr);
  // Half a second outlasts both the old shrink and the new growth, so a late hide would show up
  // here.
  g.frames(30);
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(title(), "second");
  EXPECT_FLOAT_EQ(g.obj("/Page/Panel").localScale().x, 1.0f);
}

}  // namespace
