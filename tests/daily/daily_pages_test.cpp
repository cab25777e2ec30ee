// The settings page's timing offset, the seven-day login awards and the dialog convention, on the
// headless home fixture.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "daily/daily_home.h"

namespace {

using dailytest::DailyHome;

const bc::Color kBlue{0, 0, 1, 1};
const bc::Color kRed{1, 0, 0, 1};

// --- settings page ---

struct SettingsPage : DailyHome {
  void expectOffset(int value, const std::string& direction, bc::Color colour) {
    EXPECT_EQ(text("/Canvas/MinePage/Time"), std::to_string(value));
    EXPECT_EQ(text("/Canvas/MinePage/Info"), direction);
    EXPECT_EQ(t.obj("/Canvas/MinePage/Info").get<bc::Text>()->color, colour);
    EXPECT_EQ(pref("GameTimeSpan"), value);
    EXPECT_EQ(t.obj("/Canvas/MinePage/InfoPlate").activeSelf(), !direction.empty())
        << "the plate backs a word, never an empty label";
  }
};

TEST_F(SettingsPage, OffsetLabelsFollowThePresses) {
  openHome();
  EXPECT_EQ(text("/Canvas/MinePage/Time"), "0");
  EXPECT_EQ(text("/Canvas/MinePage/Info"), "");
  EXPECT_FALSE(t.obj("/Canvas/MinePage/InfoPlate").activeSelf());

  struct Step {
    const char* button;
    int value;
    const char* direction;
    bc::Color colour;
  };
  const std::vector<Step> steps = {
      {"Plus", 100, "提前", kBlue},  {"Plus", 200, "提前", kBlue},  {"Plus", 300, "提前", kBlue},
      {"Minus", 200, "提前", kBlue}, {"Minus", 100, "提前", kBlue}, {"Minus", 0, "", kBlue},
      {"Minus", -100, "延时", kRed}, {"Plus", 0, "", kRed},  // zero keeps the last colour
      {"Minus", -100, "延时", kRed}, {"Minus", -200, "延时", kRed},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("press " + std::to_string(i + 1) + ": " + steps[i].button);
    click(std::string("/Canvas/MinePage/") + steps[i].button);
    expectOffset(steps[i].value, steps[i].direction, steps[i].colour);
  }

  // The next home scene shows the stored offset.
  openHome();
  expectOffset(-200, "延时", kRed);
}

TEST_F(SettingsPage, OffsetSaturatesAtTheIntLimits) {
  struct Case {
    int stored;
    const char* button;
    int expected;
  };
  const Case cases[] = {
      {INT_MAX - 50, "Plus", INT_MAX},   {INT_MAX, "Plus", INT_MAX},
      {INT_MAX, "Minus", INT_MAX - 100}, {INT_MIN + 50, "Minus", INT_MIN},
      {INT_MIN, "Minus", INT_MIN},       {INT_MIN, "Plus", INT_MIN + 100},
      {2000000000, "Plus", 2000000100},  // no bound short of the limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + c.button);
    t.prefs.setInt("GameTimeSpan", c.stored);
    openHome();
    EXPECT_EQ(text("/Canvas/MinePage/Time"), std::to_string(c.stored));
    click(std::string("/Canvas/MinePage/") + c.button);
    expectOffset(c.expected, c.expected > 0 ? "提前" : "延时", c.expected > 0 ? kBlue : kRed);
  }
}

TEST_F(SettingsPage, AboutDialogShowsTheConfiguredTexts) {
  config.aboutTitle = "节奏赛车";
  config.aboutTeam = "测试团队";
  config.aboutSupport = "help@example.invalid";
  openHome();
  click("/Canvas/MinePage/About");
  EXPECT_TRUE(active("/Canvas/NoticeDialog"));
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Title"), "关于游戏");
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Info"),
            "游戏名称：节奏赛车\n制作团队：测试团队\n客服邮箱：help@example.invalid");
}

// --- the dialog convention, for the three dialogs of this folder ---

TEST_F(DailyHome, DialogsGrowInFourTenthsAndHideAfterTheirClose) {
  struct Dialog {
    const char* open;  // the button that opens it
    const char* page;
    const char* close;
  };
  const Dialog dialogs[] = {
      {"/Canvas/HomeButtons/Award", "/Canvas/AwardPage", "/Canvas/AwardPage/Panel/Close"},
      {"/Canvas/HomeButtons/Activity", "/Canvas/ActivityPage", "/Canvas/ActivityPage/Panel/Close"},
      {"/Canvas/MinePage/About", "/Canvas/NoticeDialog", "/Canvas/NoticeDialog/Panel/Close"},
  };
  openHome();
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.page);
    bc::Object& panel = t.obj(std::string(d.page) + "/Panel");
    EXPECT_FALSE(active(d.page));
    click(d.open);
    EXPECT_TRUE(active(d.page));
    seconds(0.3);
    EXPECT_GT(panel.localScale().x, 0.5f);
    EXPECT_LT(panel.localScale().x, 1.0f) << "still growing before 0.4 s";
    seconds(0.15);
    EXPECT_EQ(panel.localScale(), bc::Vec3(1));

    click(d.close);
    seconds(0.1);
    EXPECT_TRUE(active(d.page)) << "the page stays while the panel shrinks";
    seconds(0.15);
    EXPECT_FALSE(active(d.page));
    EXPECT_EQ(panel.localScale(), bc::Vec3(0));
  }
}

// --- daily login awards ---

struct Wallet {
  int energy, diamonds, hearts;
  bool operator==(const Wallet&) const = default;
};

struct DailyAward : DailyHome {
  Wallet wallet() { return {pref("MainShandian"), pref("MainZuanshi"), pref("MainFuhuo")}; }
  int markers() {
    int shown = 0;
    for (int day = 1; day <= 7; ++day)
      if (t.obj("/Canvas/AwardPage/Panel/Day" + std::to_string(day)).activeSelf()) ++shown;
    return shown;
  }
  void openAward() {
    click("/Canvas/HomeButtons/Award");
    seconds(0.5);
    click("/Canvas/AwardPage/Panel/Close");
    seconds(0.3);
  }
};

TEST_F(DailyAward, AScriptedWeekOfOpenings) {
  struct Opening {
    const char* date;
    bool newHome;  // the home scene is created anew before the opening
    int day;       // markers shown, and "LoginTimes" afterwards
    Wallet paid;   // what the opening added to the wallet
  };
  const Opening openings[] = {
      {"2026-03-01", true, 1, {1, 0, 0}},    // first opening ever
      {"2026-03-01", false, 1, {0, 0, 0}},   // again the same day
      {"2026-03-01", true, 1, {0, 0, 0}},    // and in a new home scene
      {"2026-03-02", true, 2, {0, 200, 0}},  // the next day
      {"2026-03-03", true, 3, {0, 0, 2}},
      {"2026-03-04", false, 4, {0, 400, 0}},  // a day later in the same scene
      {"2026-03-05", true, 5, {2, 0, 0}},
      {"2026-03-06", true, 6, {0, 0, 3}},
      {"2026-03-07", true, 7, {0, 500, 0}},
      {"2026-03-08", true, 1, {1, 0, 0}},  // after day 7 the cycle restarts
      {"2026-03-09", true, 2, {0, 200, 0}},
      {"2026-03-11", true, 1, {1, 0, 0}},   // a skipped day restarts the cycle
      {"2026-03-10", false, 1, {0, 0, 0}},  // set back after an award: nothing again
      {"2026-03-09", true, 1, {0, 0, 0}},   // set back in a new scene: nothing either
      {"2026-03-10", true, 2, {0, 200, 0}},
      {"2026-03-20", false, 1, {1, 0, 0}},
  };
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.date);
    setDate(std::string(o.date) + "T09:00:00");
    if (o.newHome) openHome();
    const Wallet before = wallet();
    openAward();
    const Wallet after = wallet();
    EXPECT_EQ(markers(), o.day);
    EXPECT_EQ(t.prefs.getInt("LoginTimes", 1), o.day);
    EXPECT_EQ(t.prefs.getString("LoginDate", ""), o.date);
    EXPECT_EQ((Wallet{after.energy - before.energy, after.diamonds - before.diamonds,
                      after.hearts - before.hearts}),
              o.paid);
  }
  // The top bar shows the paid wallet.
  EXPECT_EQ(text("/Canvas/TopBar/Zuanshi"), std::to_string(pref("MainZuanshi")));
}

TEST_F(DailyAward, StoredCycleDaysOutsideTheWeekStartAfresh) {
  struct Case {
    int storedDay;
    int day;
  };
  // Only this game writes the cycle day, but a damaged one must not index past the table.
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{7, 1}, Case{INT_MAX, 1}, Case{6, 7}}) {
    SCOPED_TRACE(c.storedDay);
    t.prefs.setString("LoginDate", "2026-03-01");
    t.prefs.setInt("LoginTimes", c.storedDay);
    setDate("2026-03-02T09:00:00");
    openHome();
    openAward();
    EXPECT_EQ(t.prefs.getInt("LoginTimes", 1), c.day);
    EXPECT_EQ(markers(), c.day);
  }
}

TEST_F(DailyAward, PaymentsStopAtTheLargestInt) {
  setDate("2026-03-02T09:00:00");
  openHome();
  t.prefs.setInt("MainZuanshi", INT_MAX - 50);
  t.prefs.setString("LoginDate", "2026-03-01");
  t.prefs.setInt("LoginTimes", 1);  // day 2 pays 200 diamonds
  openAward();
  EXPECT_EQ(pref("MainZuanshi"), INT_MAX);
}

}  // namespace
