// The car shop: the list drawn from the store, buying through the confirm dialog, choosing the car
// the next stage runs with, and a scene whose car lists fall short of its entries (it does not
// load).
#include "home_test_support.h"
#include "run/MainLine.h"
#include "select/LoadingManager.h"

namespace hometest {
namespace {

class Shop : public HomeTest {
 protected:
  std::string entry(int i) { return "/Canvas/ShopPage/ShopScrollView/Car" + std::to_string(i); }
  // Which of an entry's status children shows: 0 price, 1 choose, 2 in use; -1 none or several.
  int status(int i) {
    const bc::Object& holder = *g.obj(entry(i)).child(3);
    int shownChild = -1;
    for (int k = 0; k < 3; ++k)
      if (holder.child(static_cast<size_t>(k))->activeSelf()) shownChild = shownChild < 0 ? k : -1;
    return shownChild;
  }
  std::string price(int i) { return text(entry(i) + "/Status/Price/Amount"); }
};

TEST_F(Shop, FirstLaunchShowsCarZeroInUseAndThePricesOfTheRest) {
  openHome();
  EXPECT_EQ(status(0), 2);
  // The empty first item keeps the index equal to the car number; car 0 has no price to compare,
  // so the loop starts at 1.
  const char* prices[] = {"", "100", "200", "300"};
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(status(i), 0) << i;
    EXPECT_EQ(price(i), prices[i]) << i;
  }
}

// With 250 diamonds car 2 costs 200, leaves 50 and becomes available to choose. Car 3 costs 300,
// so nothing is taken, it stays for sale and the dialog's title turns into the shortage message.
// The two cases use different cars, so the first purchase does not affect the second.
TEST_F(Shop, BuyingChargesThroughTheConfirmDialogAndKeepsTheCarInUse) {
  struct Case {
    const char* name;
    int car, diamonds;
    int diamondsAfter;
    const char* info;
    const char* titleAfter;
    int statusAfter;
  } cases[] = {
      {"enough", 2, 250, 50, "需花费200钻石", "确定解锁该车型", 1},
      {"too few", 3, 250, 250, "需花费300钻石", "本次花费钻石不足", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openHome();
    setPref("MainZuanshi", c.diamonds);
    // Writing to the store does not go through the page, so the label is redrawn by hand before
    // the purchase.
    home->refreshTopBar();
    home->BuyItemHandler(c.car);
    EXPECT_EQ(hintTitle(), "确定解锁该车型");
    EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), c.info);
    HintManager::instance->ButtonHandler();
    EXPECT_EQ(pref("MainZuanshi"), c.diamondsAfter);
    EXPECT_EQ(text("/Canvas/TopBar/Diamonds"), std::to_string(c.diamondsAfter));
    EXPECT_EQ(hintTitle(), c.titleAfter);
    EXPECT_EQ(status(c.car), c.statusAfter);
    // Buying only unlocks: the stored choice and the car object for the next run stay with car 0
    // until another car is chosen.
    EXPECT_EQ(pref("CurrentCarNo"), 0);
    EXPECT_EQ(status(0), 2);
    EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "CarA");
  }
}

TEST_F(Shop, ClosingTheDialogOrAFreeCarLeavesTheDiamondsAlone) {
  json scene = fixture();
  // controller() returns a reference into this copy of the fixture, so the assignment changes the
  // scene opened next: car 1 now costs nothing.
  controller(scene)["ShopItemCostData"] = {0, 0, 200, 300};
  openHome(scene);
  setPref("MainZuanshi", 500);
  home->BuyItemHandler(2);
  HintManager::instance->CloseHandler();
  EXPECT_EQ(status(2), 0);
  EXPECT_EQ(pref("MainZuanshi"), 500);

  home->BuyItemHandler(1);
  EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), "需花费0钻石");
  // A price of 0 still goes through the dialog; confirming unlocks the car and takes nothing, 500
  // - 0 = 500.
  HintManager::instance->ButtonHandler();
  EXPECT_EQ(status(1), 1);
  EXPECT_EQ(pref("MainZuanshi"), 500);
}

TEST_F(Shop, TheChosenCarAndItsGuideLineGoToTheNextStage) {
  struct Case {
    int car;
    const char* body;
    int line;
    bool wholeLine;  // length 6 shows every marker at once
  } cases[] = {{2, "BodyCarC", 6, true}, {0, "BodyCarA", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.car);
    // The cases share static members such as LoadingManager::nextSceneName, so the reset comes
    // before the page opens, to keep the first case's values out of the second.
    bctest::resetGameStatics();
    openHome();
    setPref("MainZuanshi", 1000);
    home->BuyItemHandler(2);
    HintManager::instance->ButtonHandler();
    home->UpLoadItemHandler(2);
    EXPECT_EQ(status(2), 2);
    EXPECT_EQ(status(0), 1);
    // Car 2 was in use just before, so the case for car 0 tests a real switch back and not merely
    // the default.
    home->UpLoadItemHandler(c.car);
    EXPECT_EQ(pref("CurrentCarNo"), c.car);

    // The choice survives a return home, and the stage start reads it from the store.
    openHome();
    ASSERT_TRUE(GmaeAtribute::currentCarObj);
    ScrollRectHelper::instance->startMusicHandler();
    EXPECT_EQ(GmaeAtribute::carHelpLineNum, c.line);
    EXPECT_EQ(LoadingManager::nextSceneName, "HomeTestStage");
    // Steps until the stage is open but gives up after 400 frames, so a stage that never comes
    // fails the next assertion instead of hanging the test.
    for (int i = 0; i < 400 && g.t.world().name() != "HomeTestStage"; ++i) frames(1);
    ASSERT_EQ(g.t.world().name(), "HomeTestStage");

    ASSERT_NE(MainLine::instance, nullptr);
    ASSERT_NE(MainLine::instance->MainBody, nullptr);
    EXPECT_EQ(MainLine::instance->MainBody->child(0)->name(), c.body);
    // The stage has eight markers. Length 6 must show all of them and length 2 must not; the exact
    // number for the shorter line is not fixed here.
    int visible = 0;
    for (int i = 0; i < 8; ++i) visible += active("/Line/P" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(visible == 8, c.wholeLine) << visible << " markers visible";
  }
}

TEST_F(Shop, ListsShorterThanTheEntriesFailTheLoadNamingTheList) {
  struct Case {
    const char* list;
    // Braces around plain strings or numbers give a JSON array, so {"CarA", "CarB"} is a list of
    // two, short of the four cars.
    json value;
  } cases[] = {
      {"CarObjList", {"CarA", "CarB"}},
      {"ShopItemCostData", {0, 100, 200}},
      {"CarHelpLineNum", {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    json scene = fixture();
    controller(scene)[c.list] = c.value;
    // Uses the loader directly, because openHome() expects the load to succeed and puts an empty
    // world in place of a failed one.
    bc::SceneLoader loader(g.t.registry, g.t.services);
    std::string error;
    EXPECT_FALSE(loader.loadText(scene.dump(), "home_shell.json", error));
    EXPECT_NE(error.find("home_shell.json: /Home: MainPageController: " + std::string(c.list) +
                         " has " + std::to_string(c.value.size()) + " entries"),
              std::string::npos)
        << error;
  }
}

TEST_F(Shop, LineStylesOnlyRecordTheChoice) {
  openHome();
  home->UpLoadLineHandler(3);
  // This call must leave everything as it was: no dialog opens and the stored style stays 3.
  home->BuyLineHandler(1);
  EXPECT_EQ(pref("CurrentLineNo"), 3);
  EXPECT_FALSE(hintShown());
  EXPECT_EQ(status(0), 2);
}

}  // namespace
}  // namespace hometest
