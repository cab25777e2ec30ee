/*
 * Checks that the wallet labels show the stored amounts while the home scene is open, and that a
 * refresh is harmless once a stage has replaced it. Amounts are written to the preferences first,
 * then refreshWalletView() brings them to the labels of the open scene.
 */
#include <gtest/gtest.h>

#include "core/WalletView.h"
#include "support/game_engine.h"

namespace {

TEST(MainPageController, TopBarShowsAmountsOverTheirDenominators) {
  struct Case {
    int energy, diamonds, hearts;
    const char *e, *d, *h;
  } cases[] = {{7, 0, 3, "7/10", "0", "3/10"}, {12, 1234567, 11, "12/10", "1234567", "11/10"}};
  for (const auto& c : cases) {
    bctest::GameEngine g;
    g.open("MainPage");
    g.prefs().setInt("MainShandian", c.energy);
    g.prefs().setInt("MainZuanshi", c.diamonds);
    g.prefs().setInt("MainFuhuo", c.hearts);
    refreshWalletView();
    EXPECT_EQ(g.text("/Canvas/Energy"), c.e);
    EXPECT_EQ(g.text("/Canvas/Diamonds"), c.d);
    EXPECT_EQ(g.text("/Canvas/Hearts"), c.h);
  }
}

TEST(MainPageController, RefreshFromAStageAfterTheHomeSceneIsGoneChangesNothing) {
  bctest::GameEngine g;
  g.open("MainPage");
  ASSERT_NE(MainPageController::instance, nullptr);
  g.open("RunPagesStage");
  EXPECT_EQ(MainPageController::instance, nullptr);
  EXPECT_EQ(WalletView::shown, nullptr);
  g.prefs().setInt("MainZuanshi", 5);
  refreshWalletView();  // the labels are gone with their scene
  EXPECT_EQ(g.text("/Canvas/StarCount"), "获得星数：0");
}

}  // namespace
