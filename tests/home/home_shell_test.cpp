// The home page shell: the opening state, the tab table, the tall-screen layout, the back key with
// its exit page, and the ranking page's sample rows.
#include <cmath>
#include <functional>
#include <limits>

#include "home/TallScreenLayout.h"
#include "home_test_support.h"

namespace hometest {
namespace {

using HomeShell = HomeTest;

constexpr const char* kPages[] = {"/Canvas/HomePage", "/Canvas/ShopPage", "/Canvas/MinePage",
                                  "/Canvas/MessagePage"};
constexpr const char* kTabs[] = {"/Canvas/Tabs/Home", "/Canvas/Tabs/Shop", "/Canvas/Tabs/Sort",
                                 "/Canvas/Tabs/Mine"};

TEST_F(HomeShell, FirstLaunchOpensTheHomeTabWithTheSeededWallet) {
  openHome();
  EXPECT_EQ(text("/Canvas/TopBar/Energy"), "10/10");
  EXPECT_EQ(text("/Canvas/TopBar/Diamonds"), "0");
  EXPECT_EQ(text("/Canvas/TopBar/Hearts"), "0/10");
  EXPECT_TRUE(active("/Canvas/HomePage"));
  EXPECT_FALSE(active("/Canvas/ShopPage"));
  EXPECT_FALSE(active("/Canvas/MinePage"));
  EXPECT_FALSE(active("/Canvas/MessagePage"));
  EXPECT_EQ(sprite("/Canvas/Tabs/Home"), "icons/tab_home_1.svg");
  EXPECT_EQ(sprite("/Canvas/Tabs/Shop"), "icons/tab_shop_0.svg");
  ASSERT_TRUE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "CarA");
}

TEST_F(HomeShell, EachTabShowsItsPageAndSelectsItsPicture) {
  struct Case {
    const char* name;
    void (MainPageController::*handler)();
    bool pages[4];  // home, shop, settings, notices
    const char* pictures[4];
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {"home",
       &MainPageController::HomeHandler,
       {true, false, false, false},
       {"icons/tab_home_1.svg", "icons/tab_shop_0.svg", "icons/tab_ranking_0.svg",
        "icons/tab_settings_0.svg"}},
      {"shop",
       &MainPageController::ShopHandler,
       {false, true, false, false},
       {"icons/tab_home_0.svg", "icons/tab_shop_1.svg", "icons/tab_ranking_0.svg",
        "icons/tab_settings_0.svg"}},
      // The ranking view lies beneath every page: its tab hides them all.
      {"ranking",
       &MainPageController::SortHandler,
       {false, false, false, false},
       {"icons/tab_home_0.svg", "icons/tab_shop_0.svg", "icons/tab_ranking_1.svg",
        "icons/tab_settings_0.svg"}},
      {"settings",
       &MainPageController::MineHandler,
       {false, false, true, false},
       {"icons/tab_home_0.svg", "icons/tab_shop_0.svg", "icons/tab_ranking_0.svg",
        "icons/tab_settings_1.svg"}},
  };
  openHome();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setPref("MainZuanshi", 0);
    std::invoke(c.handler, *home);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(active(kPages[i]), c.pages[i]) << kPages[i];
      EXPECT_EQ(sprite(kTabs[i]), c.pictures[i]) << kTabs[i];
    }
    // Every switch ends by refreshing the top bar.
    setPref("MainZuanshi", 42);
    std::invoke(c.handler, *home);
    EXPECT_EQ(text("/Canvas/TopBar/Diamonds"), "42");

    // The notices page has no tab: the pictures stay those of the tab before it.
    home->ShowMessagePage();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(active(kPages[i]), i == 3) << kPages[i];
      EXPECT_EQ(sprite(kTabs[i]), c.pictures[i]) << kTabs[i];
    }
  }
}

TEST_F(HomeShell, TopBarSkipsALabelTheSceneDoesNotHave) {
  json scene = fixture();
  controller(scene).erase("MainZuanshiText");
  openHome(scene);
  setPref("MainShandian", 3);
  setPref("MainFuhuo", 11);
  home->refreshTopBar();
  EXPECT_EQ(text("/Canvas/TopBar/Energy"), "3/10");
  EXPECT_EQ(text("/Canvas/TopBar/Diamonds"), "");
  EXPECT_EQ(text("/Canvas/TopBar/Hearts"), "11/10");
}

TEST(TallScreenLayout, SinglePrecisionRatiosMeetTheDoubleThresholds) {
  struct Case {
    float ratio;
    float musicListDown;  // -1: no change at all
    bc::Vec2 shop, message;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {2.0f, 120, {900, 1700}, {900, 1500}},
      {1.95f, 120, {900, 1700}, {900, 1500}},
      {1.9f, 0, {900, 1400}, {900, 1200}},   // 1.89999998 < 1.9
      {1.7f, 0, {900, 1400}, {900, 1200}},   // 1.70000005 > 1.7
      {1.65f, 0, {900, 1320}, {900, 1120}},  //
      {1.6f, 0, {900, 1320}, {900, 1120}},   // 1.60000002 > 1.6
      {1.5f, -1, {}, {}},
      {std::numeric_limits<float>::quiet_NaN(), -1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    const auto layout = tallScreenLayout(c.ratio);
    if (c.musicListDown < 0) {
      EXPECT_FALSE(layout);
      continue;
    }
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->musicListDown, c.musicListDown);
    EXPECT_EQ(layout->shopViewSize, c.shop);
    EXPECT_EQ(layout->messageViewSize, c.message);
  }
}

TEST_F(HomeShell, TallScreensMoveTheHomeBlocksAndGrowTheViews) {
  struct Case {
    const char* name;
    float aspect;  // width / height of the camera's view
    float items, title, tabs, musicList;
    bc::Vec2 shop, message;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {"2:1", 0.5f, 690, 500, 340, -170, {900, 1700}, {900, 1500}},
      {"16:9", 9.0f / 16.0f, 700, 560, 440, -50, {900, 1400}, {900, 1200}},
      {"4:3", 0.75f, 700, 560, 440, -50, {900, 1100}, {900, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openHome(fixture(), c.aspect);
    EXPECT_NEAR(home->screenHeight / home->screenWidth, 1 / c.aspect, 1e-4);
    EXPECT_FLOAT_EQ(g.obj("/Canvas/HomePage/ItemsObj").position().y, c.items);
    EXPECT_FLOAT_EQ(g.obj("/Canvas/HomePage/TitleObj").position().y, c.title);
    EXPECT_FLOAT_EQ(g.obj("/Canvas/HomePage/TabsObj").position().y, c.tabs);
    EXPECT_FLOAT_EQ(g.obj("/Canvas/HomePage/MusicListObj").position().y, c.musicList);
    EXPECT_EQ(g.get<bc::RectTransform>("/Canvas/ShopPage/ShopScrollView").size(), c.shop);
    EXPECT_EQ(g.get<bc::RectTransform>("/Canvas/MessagePage/MessageScrollView").size(), c.message);
  }
}

TEST_F(HomeShell, TheVisibleAreaIsMeasuredFromTheMainCamera) {
  json scene = fixture();
  // A second camera first in the file must not be taken for the main one.
  scene["objects"].insert(
      scene["objects"].begin(),
      json{{"name", "Other"}, {"position", {0, 0, -40}}, {"components", {{{"class", "Camera"}}}}});
  openHome(scene, 0.5f);
  const float halfHeight = 10 * std::tan(30.0f * 3.14159265f / 180.0f);  // 60° view at depth 10
  EXPECT_NEAR(home->screenHeight, 2 * halfHeight, 1e-3);
  EXPECT_NEAR(home->screenWidth, halfHeight, 1e-3);
}

TEST_F(HomeShell, TheBackKeyOpensTheExitPageUntilItIsCancelled) {
  openHome();
  frames(1);
  EXPECT_FALSE(active("/Canvas/ExitPage"));
  pressBack();
  EXPECT_TRUE(active("/Canvas/ExitPage"));
  pressBack();  // shown already: stays shown
  EXPECT_TRUE(active("/Canvas/ExitPage"));
  home->CloseExitPageHandler();
  EXPECT_FALSE(active("/Canvas/ExitPage"));
  frames(3);
  EXPECT_FALSE(active("/Canvas/ExitPage"));
  pressBack();
  EXPECT_TRUE(active("/Canvas/ExitPage"));
}

// The application ends through the scene manager's quit request, which the app loop follows.
TEST_F(HomeShell, ConfirmingTheExitPageAsksToEndTheApplication) {
  openHome();
  pressBack();
  EXPECT_FALSE(g.t.scenes.quitRequested());
  home->ExitGameHandler();
  EXPECT_TRUE(g.t.scenes.quitRequested());
}

TEST_F(HomeShell, RankingRowsHoldTheSampleEntries) {
  openHome();
  home->SortHandler();
  home->initSortData();
  home->initSortData();  // again: the same texts
  const std::string rows = "/Canvas/SortPage/SortScrollView/Viewport/Content/Row";
  struct Row {
    int index;
    const char *name, *score;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Row cases[] = {
      {0, "username0", "0"}, {4, "username4", "4000"}, {9, "username9", "9000"}};
  for (const auto& c : cases) {
    const std::string row = rows + std::to_string(c.index);
    EXPECT_EQ(text(row + "/Name"), c.name);
    EXPECT_EQ(text(row + "/Score"), c.score);
    EXPECT_EQ(text(row + "/Rank"), std::to_string(c.index + 1));  // the scene's, untouched
  }
  EXPECT_EQ(text("/Canvas/SortPage/MySortObj/Badge/Rank"), "100");
  EXPECT_EQ(text("/Canvas/SortPage/MySortObj/Name"), "我");
  EXPECT_EQ(text("/Canvas/SortPage/MySortObj/Score"), "888");
}

}  // namespace
}  // namespace hometest
