// Wallet additions, the two video offers with their daily limits, and the heart purchase.
#include <climits>
#include <functional>

#include "home_test_support.h"

namespace hometest {
namespace {

using Wallet = HomeTest;

// Each addition must write the store and redraw its own label within the call, as no frame runs in
// between. Near the limit the sum stops at INT_MAX: INT_MAX - 50 plus 100 would not fit an int,
// and signed overflow is undefined behaviour.
TEST_F(Wallet, AdditionsSaturateAndRefreshTheTopBar) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop drive all three methods; a method added to the table must
    // take one int and return nothing.
    void (MainPageController::*add)(int);
    const char* key;
    int before, amount, after;
    const char* label;
    const char* text;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {"energy", &MainPageController::addMainShandianCallback, "MainShandian", 9, 2, 11,
       "/Canvas/TopBar/Energy", "11/10"},
      {"diamonds", &MainPageController::addZuanshiNum, "MainZuanshi", 50, 200, 250,
       "/Canvas/TopBar/Diamonds", "250"},
      {"hearts", &MainPageController::AddFuhuoTimes, "MainFuhuo", 10, 2, 12,
       "/Canvas/TopBar/Hearts", "12/10"},
      {"diamonds at the limit", &MainPageController::addZuanshiNum, "MainZuanshi", INT_MAX - 50,
       100, INT_MAX, "/Canvas/TopBar/Diamonds", "2147483647"},
      {"energy at the limit", &MainPageController::addMainShandianCallback, "MainShandian", INT_MAX,
       1, INT_MAX, "/Canvas/TopBar/Energy", "2147483647/10"},
  };
  openHome();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the amount afresh, since the cases share one store and two of the keys come up twice.
    setPref(c.key, c.before);
    std::invoke(c.add, *home, c.amount);
    EXPECT_EQ(pref(c.key), c.after);
    EXPECT_EQ(text(c.label), c.text);
  }
}

// Each offer is tried on both sides of its limit. Energy is still offered after three videos and
// refused after four; diamonds are offered after two and refused after three.
TEST_F(Wallet, VideoOffersStopAtTheirDailyLimits) {
  struct Case {
    const char* name;
    void (MainPageController::*offer)();
    const char* counter;
    int watched;
    const char* info;  // empty: refused
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {"energy, three watched", &MainPageController::AddMainShandianHandler, "ShandianVideo_", 3,
       "获得体力×2"},
      {"energy, four watched", &MainPageController::AddMainShandianHandler, "ShandianVideo_", 4,
       ""},
      {"diamonds, two watched", &MainPageController::AddMainZuanshiHandler, "ZuanshiVideo_", 2,
       "获得钻石×100"},
      {"diamonds, three watched", &MainPageController::AddMainZuanshiHandler, "ZuanshiVideo_", 3,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter's key ends in the date, so the clock has to stand on the day whose key is filled
    // in below.
    setDate("2026-03-01T12:00:00");
    // Opening the page again brings a new world, so a dialog left open by the previous case cannot
    // satisfy this one's checks.
    openHome();
    setPref(std::string(c.counter) + "2026-03-01", c.watched);
    // Yesterday's counter is another key: it never counts today.
    setPref(std::string(c.counter) + "2026-02-28", 9);
    std::invoke(c.offer, *home);
    if (*c.info) {
      EXPECT_TRUE(videoShown());
      EXPECT_EQ(videoInfo(), c.info);
      EXPECT_FALSE(hintShown());
    } else {
      // A refusal reuses the confirm dialog as a plain notice: the limit as its title, no info
      // text and a button that reads as close.
      EXPECT_FALSE(videoShown());
      EXPECT_TRUE(hintShown());
      EXPECT_EQ(hintTitle(), "今日已达观看上限");
      EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), "");
      EXPECT_EQ(hintButton(), "关 闭");
    }
  }
}

// The video starts at 23:59:50 and lasts 15 seconds, so it ends at 00:00:05 on March 2. After 5
// seconds nothing has been paid; after 17 the reward is in, the new day's counter goes from 0 to 1
// and the old day's stays at 2.
TEST_F(Wallet, AFinishedVideoPaysAndCountsOnTheDateOfTheReward) {
  struct Case {
    const char* name;
    void (MainPageController::*offer)();
    const char* counter;
    const char* currency;
    int reward;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {"energy", &MainPageController::AddMainShandianHandler, "ShandianVideo_", "MainShandian", 2},
      {"diamonds", &MainPageController::AddMainZuanshiHandler, "ZuanshiVideo_", "MainZuanshi", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setDate("2026-03-01T23:59:50");
    openHome();
    // Read after the page has opened, because opening can itself change an amount: a first launch
    // fills the energy to 10. The reward is then checked as a difference.
    const int before = pref(c.currency);
    setPref(std::string(c.counter) + "2026-03-01", 2);
    std::invoke(c.offer, *home);
    ASSERT_TRUE(videoShown());
    g.ads.setDelay(15);  // the video runs past midnight
    VideoManager::instance->ButtonHandler();
    EXPECT_FALSE(videoShown());
    seconds(5);
    EXPECT_EQ(pref(c.currency), before);  // nothing until the video has finished
    seconds(12);
    EXPECT_EQ(pref(c.currency), before + c.reward);
    EXPECT_EQ(pref(std::string(c.counter) + "2026-03-02"), 1);
    EXPECT_EQ(pref(std::string(c.counter) + "2026-03-01"), 2);
  }
}

TEST_F(Wallet, ASkippedVideoPaysNothingAndCountsNothing) {
  setDate("2026-03-01T12:00:00");
  openHome();
  // Queued before the button starts the video, so that this show takes it instead of the default
  // result.
  g.ads.queueResult(bc::ShowResult::Skipped);
  home->AddMainZuanshiHandler();
  VideoManager::instance->ButtonHandler();
  // The result arrives in a later frame, so some must pass before the zeros below mean anything.
  frames(3);
  EXPECT_EQ(pref("MainZuanshi"), 0);
  EXPECT_EQ(pref("ZuanshiVideo_2026-03-01"), 0);
}

// Two energy on top of 9 gives 11, above the 10 of the daily top-up. A top-up that simply wrote 10
// on the next day would take one away, and the second opening would show 10/10.
TEST_F(Wallet, EnergyFromVideosOutlastsTheNextDaysTopUp) {
  setDate("2026-03-01T12:00:00");
  openHome();
  setPref("MainShandian", 9);
  home->AddMainShandianHandler();
  VideoManager::instance->ButtonHandler();
  frames(2);
  EXPECT_EQ(pref("MainShandian"), 11);
  EXPECT_EQ(text("/Canvas/TopBar/Energy"), "11/10");

  setDate("2026-03-02T09:00:00");
  // Opening the page on the new date is what gives the top-up its chance to run.
  openHome();
  EXPECT_EQ(pref("MainShandian"), 11);
  EXPECT_EQ(text("/Canvas/TopBar/Energy"), "11/10");
}

// 199 diamonds are one short and 200 exactly enough. Both cases see the same question first; the
// shortage shows only after confirming, and then neither amount changes.
TEST_F(Wallet, AHeartCostsTwoHundredDiamondsThroughTheConfirmDialog) {
  struct Case {
    int diamonds;
    int diamondsAfter, heartsAfter;
    const char* titleAfter;
  };
  // Static: GCC 12's address sanitizer misreads a local table of member pointers as out of scope.
  static const Case cases[] = {
      {199, 199, 0, "本次花费钻石不足"},
      {200, 0, 1, "购买复活爱心×1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diamonds);
    openHome();
    setPref("MainZuanshi", c.diamonds);
    // Clears the hearts for each case, as the store carries amounts over from one opening to the
    // next.
    setPref("MainFuhuo", 0);
    home->AddMainFuhuoHandler();
    EXPECT_EQ(hintTitle(), "购买复活爱心×1");
    EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), "需花费200钻石");
    EXPECT_EQ(hintButton(), "确 定");
    HintManager::instance->ButtonHandler();
    EXPECT_EQ(pref("MainZuanshi"), c.diamondsAfter);
    EXPECT_EQ(pref("MainFuhuo"), c.heartsAfter);
    EXPECT_EQ(hintTitle(), c.titleAfter);
    EXPECT_EQ(text("/Canvas/TopBar/Hearts"), std::to_string(c.heartsAfter) + "/10");
  }
}

}  // namespace
}  // namespace hometest
