/*
 * Ends runs in a small stage scene and checks what the result page shows and what the store holds
 * afterwards. Most tests open a stage, seed the store and the shared statics, call the page
 * controller directly instead of driving to an end, and then step frames of 1/60 s. The statics
 * outlive a scene, which is how award lists, the checkpoint and the stage index reach the next
 * stage, so loops that depend on them reset them for each case. The page controller does not
 * outlive its scene, and pages must be fetched again after a load. The last tests cover the timing
 * summary and the success burst.
 */
#include <array>
#include <climits>
#include <limits>
#include <vector>

#include "runpages/TimingSummary.h"
#include "runpages_test_support.h"

namespace {

using bctest::RunPagesTest;

int percentShown(const std::string& label) {
  // std::stoi stops at the percent sign, so "57%" gives 57. A label that does not start with a
  // number makes it throw, which fails the test.
  return std::stoi(label);
}

TEST_F(RunPagesTest, CompletionBarCountsUpAtEightyPercentPerSecondAndStopsAtItsTarget) {
  struct Case {
    bool success;
    int rate;
    const char* label;
  } cases[] = {{false, 57, "57%"}, {false, 99, "99%"}, {true, 100, "100%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    openStage();
    g.frames(1);  // mid-run: the frame time is known
    if (c.success) {
      pages->showSuccessPage();
    } else {
      pages->showFailPage(false, c.rate);
    }
    g.frames(29);  // thirty steps of 1/60 s
    // At 80 % per second, thirty steps give 40 whatever the target is, so the bar runs at a fixed
    // speed and is not stretched to a fixed duration. The 57 is reached after 43 steps and the 100
    // after 75, well within the frames that follow.
    EXPECT_NEAR(percentShown(g.text("/Canvas/Result/Percent")), 40, 1);
    g.frames(120);
    EXPECT_EQ(g.text("/Canvas/Result/Percent"), c.label);
    EXPECT_FLOAT_EQ(g.get<bc::UiImage>("/Canvas/Result/Fill").fillAmount, c.rate / 100.0f);
  }
}

TEST_F(RunPagesTest, ResultPageFadesInThenStopsTheRunner) {
  struct Case {
    bool success;
    float alpha;
  } cases[] = {{false, 0.7f}, {true, 0.9f}};
  for (const auto& c : cases) {
    openStage();
    if (c.success) {
      pages->showSuccessPage();
    } else {
      pages->showFailPage(false, 30);
    }
    const std::string tray =
        c.success ? "/Canvas/Result/SuccessButtons" : "/Canvas/Result/FailButtons";
    // The page and the parts that fit the result are switched on by the call itself, before any
    // frame has run.
    EXPECT_TRUE(shown("/Canvas/Result"));
    EXPECT_EQ(shown("/Canvas/Result/FailButtons"), !c.success);
    EXPECT_EQ(shown("/Canvas/Result/FailImage"), !c.success);
    EXPECT_EQ(shown("/Canvas/Result/SuccessButtons"), c.success);
    EXPECT_EQ(shown("/Canvas/Result/SuccessImage"), c.success);
    EXPECT_EQ(shown("/Canvas/Result/Stars"), c.success);
    g.frames(9);
    // Halfway through the fade the solid button tray is halfway to full cover.
    const float page = g.get<bc::AlphaGroup>("/Canvas/Result").alpha;
    // The tray's alpha is the share of the fade that is done: a fail page at 0.35 of its 0.7 goes
    // with a tray at 0.5.
    EXPECT_NEAR(g.get<bc::AlphaGroup>(tray).alpha, page / c.alpha, 1e-4f);
    g.frames(8);
    // Seventeen frames after the call the runner still drives, and after nineteen it has stopped,
    // which puts the end of the fade at about 0.3 s.
    EXPECT_FALSE(runner().over);
    g.frames(2);
    EXPECT_TRUE(runner().over);
    EXPECT_FLOAT_EQ(g.get<bc::AlphaGroup>("/Canvas/Result").alpha, c.alpha);
    EXPECT_FLOAT_EQ(g.get<bc::AlphaGroup>(tray).alpha, 1) << "the tray ends solid";
  }
}

TEST_F(RunPagesTest, FailInfoLineNamesTheWayToRevive) {
  struct Case {
    bool bought;
    int hearts;
    // The cases show the order of preference: a bought revive is named even with three hearts in
    // stock, hearts come next, and the price of 200 diamonds appears only when there are none.
    const char* info;
  } cases[] = {{true, 3, "您已购买增强道具，本关可复活1次"},
               {false, 0, "花费200钻石复活"},
               {false, 2, "剩余复活爱心×2"}};
  for (const auto& c : cases) {
    openStage();
    // The hearts must be in the store before the page is shown, since that call writes the line.
    g.prefs().setInt("MainFuhuo", c.hearts);
    pages->showFailPage(c.bought, 10);
    EXPECT_EQ(g.text("/Canvas/Result/Info"), c.info);
  }
}

TEST_F(RunPagesTest, ReviveSpendsTheBoughtReviveThenAHeartThenDiamonds) {
  struct Case {
    const char* name;
    bool bought;
    int hearts, diamonds;
    bool pressDialog;
    bool revived;
    int heartsAfter, diamondsAfter;
    // For a confirmed purchase this tells the two outcomes apart: the question stays as the title
    // when the 200 diamonds are paid and changes when there are too few.
    const char* dialog;  // title left in the dialog, if it opened
  } cases[] = {
      {"bought extra revive is free", true, 2, 0, false, true, 2, 0, nullptr},
      {"a heart", false, 2, 0, false, true, 1, 0, nullptr},
      {"diamonds after confirming", false, 0, 250, true, true, 0, 50, "获得一次复活机会?"},
      {"too few diamonds", false, 0, 150, true, false, 0, 150, "本次花费钻石不足"},
      {"dialog left open", false, 0, 500, false, false, 0, 500, "获得一次复活机会?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have revived and left its statics behind, so each case starts from the
    // defaults. The checkpoint is set after this reset and before the stage opens, as it must
    // survive both the load and the revive.
    bctest::resetGameStatics();
    GmaeAtribute::currentStageCheckPoint = 1;  // set by a checkpoint volume during the run
    openStage();
    g.prefs().setInt("MainFuhuo", c.hearts);
    g.prefs().setInt("MainZuanshi", c.diamonds);
    if (c.bought) pages->openLifeFlg();
    // Two stars are set so that the zero expected after a revive proves they were cleared.
    GmaeAtribute::stars = 2;
    pages->showFailPage(pages->lifeFlg, 40);
    // Twenty frames let the fade finish, so the button is pressed on a page that is fully shown.
    g.frames(20);

    pages->ContinueGameHandler();
    // The dialog opens only when neither a bought revive nor a heart is available. Diamonds are
    // not spent until it is confirmed.
    EXPECT_EQ(dialogShown(), c.dialog != nullptr);
    if (c.dialog) {
      // The question comes up even with 150 diamonds, because the balance is checked on
      // confirming.
      EXPECT_EQ(dialogTitle(), "获得一次复活机会?");
      EXPECT_EQ(g.text("/Canvas/HintPage/Panel/Info"), "需花费200钻石");
    }
    if (c.pressDialog) HintManager::instance->ButtonHandler();
    if (c.dialog) {
      EXPECT_EQ(dialogTitle(), c.dialog);
    }
    // Only a paid or free revive reloads the stage. Too few diamonds, or a dialog that is not
    // answered, leaves the scene and the balance as they were.
    EXPECT_EQ(reloadedAfter(1), c.revived);
    EXPECT_EQ(g.prefs().getInt("MainFuhuo"), c.heartsAfter);
    EXPECT_EQ(g.prefs().getInt("MainZuanshi"), c.diamondsAfter);
    if (!c.revived) continue;
    // The revived stage: same checkpoint, no start page, no stars, and a fresh page controller.
    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 1);
    EXPECT_FALSE(GmaeAtribute::isShowStart);
    EXPECT_EQ(GmaeAtribute::stars, 0);
    // pages still holds the controller from before the reload, so a different instance shows that
    // the new scene brought its own. Its lifeFlg is false again, so a bought revive works once.
    ASSERT_NE(ShowPageManager::instance, pages);
    EXPECT_FALSE(ShowPageManager::instance->lifeFlg);
    EXPECT_FALSE(shown("/Canvas/StartPage"));
    EXPECT_EQ(ShowPageManager::lastResult, "running");
  }
}

TEST_F(RunPagesTest, StarsLightHalfASecondApart) {
  struct Case {
    int stars;
    // Thirty frames are half a second. Five stars light the three slots there are and nothing
    // more.
    std::vector<int> litAtFrame;  // frame after the page showed at which star j is lit; -1 never
  } cases[] = {{0, {-1, -1, -1}}, {2, {0, 30, -1}}, {5, {0, 30, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    openStage();
    // A picture of its own lets the loop recognise a lit star by comparing the sprite pointers.
    pages->starSprite = bctest::picture("lit");
    GmaeAtribute::stars = c.stars;
    // The slot positions are read before the page is shown, because lighting a star moves it away
    // from its slot.
    std::vector<bc::Vec3> slots;
    for (size_t j = 0; j < 3; ++j)
      slots.push_back(g.obj("/Canvas/Result/Stars/S" + std::to_string(j)).localPosition());
    pages->showSuccessPage();
    std::vector<int> lit(3, -1);
    // Frame 0 is examined before any frame has run, so the first star must be lit by
    // showSuccessPage() itself. The loop steps 91 frames in all, which lets the third star, lit at
    // frame 60, land at 90.
    for (int frame = 0; frame <= 90; ++frame) {
      for (size_t j = 0; j < 3; ++j) {
        const std::string path = "/Canvas/Result/Stars/S" + std::to_string(j);
        auto& image = g.get<bc::UiImage>(path);
        if (lit[j] < 0 && image.sprite == pages->starSprite) {
          lit[j] = frame;
          // Lit, it starts its flight above its slot and lands there half a second later.
          EXPECT_GT(g.obj(path).localPosition().y, slots[j].y + 300) << j;
        }
      }
      g.frames(1);
    }
    EXPECT_EQ(lit, c.litAtFrame);
    for (size_t j = 0; j < 3; ++j) {
      const bc::Vec3 at = g.obj("/Canvas/Result/Stars/S" + std::to_string(j)).localPosition();
      EXPECT_NEAR(at.y, slots[j].y, 0.01f) << "star " << j << " in its slot";
      EXPECT_NEAR(at.x, slots[j].x, 0.01f) << "star " << j << " in its slot";
    }
    // A lit star pops to (1, 1, 0) in half a second; an unlit one keeps the scene's scale.
    for (size_t j = 0; j < 3; ++j) {
      const bc::Vec3 s = g.obj("/Canvas/Result/Stars/S" + std::to_string(j)).localScale();
      // The 0.2 is the scale the stage scene gives to an unlit star.
      EXPECT_FLOAT_EQ(s.x, c.litAtFrame[j] >= 0 ? 1.0f : 0.2f) << j;
    }
  }
}

// Stage index 0 with common award "0#2" and first-finish award "1#100".
TEST_F(RunPagesTest, RecordUpdateKeepsTheBestAndPaysItsAwards) {
  // A record reads finished#stars#percent. A first normal finish with two stars turns "0#0#40"
  // into "1#2#100", opens the special record from "-1#0#0" to "0#0#0", and pays both awards. A
  // repeat pays only the common one and keeps the better star count. A fail pays nothing and can
  // only raise the percent of an unfinished record. A special finish leaves the normal record
  // alone, and an empty record stays empty and earns nothing.
  struct Case {
    const char* name;
    const char* normal;   // "Stage1" before
    const char* special;  // "StageS1" before
    bool isNormal, finish;
    int stars, percent;
    const char* normalAfter;
    const char* specialAfter;
    int energy, diamonds;  // paid
    bool awardArea, firstSlot;
  } cases[] = {
      {"first finish", "0#0#40", "-1#0#0", true, true, 2, 100, "1#2#100", "0#0#0", 2, 100, true,
       true},
      {"second finish keeps the best stars", "1#2#100", "0#0#0", true, true, 1, 100, "1#2#100",
       "0#0#0", 2, 0, true, false},
      {"fail below the best", "0#0#80", "-1#0#0", true, false, 0, 57, "0#0#80", "-1#0#0", 0, 0,
       false, false},
      {"fail above the best", "0#0#30", "-1#0#0", true, false, 0, 57, "0#0#57", "-1#0#0", 0, 0,
       false, false},
      {"fail of a finished record", "1#3#100", "0#0#0", true, false, 0, 90, "1#3#100", "0#0#0", 0,
       0, false, false},
      {"first special finish", "1#3#100", "0#0#20", false, true, 3, 100, "1#3#100", "1#3#100", 2,
       100, true, true},
      {"special fail", "1#3#100", "0#0#20", false, false, 0, 45, "1#3#100", "0#0#45", 0, 0, false,
       false},
      {"no record", "", "", true, true, 3, 100, "", "", 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bctest::resetGameStatics();
    // Award entries read kind#amount: "0#2" is 2 energy and "1#100" is 100 diamonds. Both lists
    // are indexed by stage, so their single entry belongs to stage index 0.
    AwardLists::lastCommonAwardDatas = {"0#2"};
    AwardLists::lastFirstAwardDatas = {"1#100"};
    openStage();
    g.prefs().setString("Stage1", c.normal);
    g.prefs().setString("StageS1", c.special);
    g.prefs().setInt("MainShandian", 0);
    g.prefs().setInt("MainZuanshi", 0);
    // Any value but 0 would do here: it shows that saveData() writes the stage index, even where
    // there is no record to update.
    g.prefs().setInt("CurrentFinishStage", 7);
    // Stage index 0 belongs to the keys "Stage1" and "StageS1", so the number in the key is one
    // higher than the index.
    pages->saveData(0, c.isNormal, c.stars, c.percent, c.finish);
    EXPECT_EQ(g.prefs().getInt("CurrentFinishStage"), 0);
    EXPECT_EQ(g.prefs().getString("Stage1"), c.normalAfter);
    EXPECT_EQ(g.prefs().getString("StageS1"), c.specialAfter);
    EXPECT_EQ(g.prefs().getInt("MainShandian"), c.energy);
    EXPECT_EQ(g.prefs().getInt("MainZuanshi"), c.diamonds);
    EXPECT_EQ(shown("/Canvas/Result/Award"), c.awardArea);
    EXPECT_EQ(shown("/Canvas/Result/Award/Award1"), c.awardArea);
    // Award1 holds the common award and Award2 the one for a first finish, so a repeated finish
    // shows the area with the second slot hidden.
    EXPECT_EQ(shown("/Canvas/Result/Award/Award2"), c.firstSlot);
  }
}

TEST_F(RunPagesTest, AwardEntriesPayTheirCurrencyAndShowTheirAmount) {
  struct Case {
    // The amount is added without overflow: INT_MAX - 10 plus 100 stops at INT_MAX. An unknown
    // kind ("3#5") or an amount that is no number ("1#lots") pays nothing but still shows its
    // text. An empty entry hides the slot.
    const char* entry;
    const char* key;  // paid into, or nullptr
    int before, after;
    const char* label;
    bool shown;
  } cases[] = {
      {"0#2", "MainShandian", 10, 12, "+2", true},  // above the daily cap, too
      {"1#100", "MainZuanshi", 5, 105, "+100", true},
      {"2#1", "MainFuhuo", 0, 1, "+1", true},
      {"1#100", "MainZuanshi", INT_MAX - 10, INT_MAX, "+100", true},
      {"3#5", nullptr, 0, 0, "+5", true},
      {"1#lots", "MainZuanshi", 5, 5, "+lots", true},
      {"", nullptr, 0, 0, "", false},
  };
  openStage();
  pages->ShandianSprite = bctest::picture("energy");
  pages->ZuanshiSprite = bctest::picture("diamond");
  pages->FuhuoSprite = bctest::picture("heart");
  const std::shared_ptr<const bc::Picture> sceneIcon = bctest::picture("scene");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    bc::Object& slot = g.obj("/Canvas/Result/Award/Award1");
    auto& icon = g.get<bc::UiImage>("/Canvas/Result/Award/Award1/Icon");
    auto& amount = g.get<bc::Text>("/Canvas/Result/Award/Award1/Amount");
    // All cases share one slot, so the icon and the label are put back first. Otherwise an icon
    // left by the previous case could pass for the right one.
    icon.sprite = sceneIcon;
    amount.text = "";
    if (c.key) g.prefs().setInt(c.key, c.before);
    pages->refreshAward(&slot, c.entry);
    EXPECT_EQ(slot.activeSelf(), c.shown);
    EXPECT_EQ(amount.text, c.label);
    if (c.key) {
      EXPECT_EQ(g.prefs().getInt(c.key), c.after);
    }
    // substr(0, 1) of an empty entry is valid and gives an empty string, which falls through to
    // the unchanged scene icon, as does the unknown kind 3.
    const std::string kind = std::string(c.entry).substr(0, 1);
    const auto want = kind == "0"   ? pages->ShandianSprite
                      : kind == "1" ? pages->ZuanshiSprite
                      : kind == "2" ? pages->FuhuoSprite
                                    : sceneIcon;
    EXPECT_EQ(icon.sprite, want);
  }
}

// Home, stage, finish, home: the award lists come from the last home visit.
TEST_F(RunPagesTest, FinishingAStageAfterAHomeVisitPaysThatCarouselsAwards) {
  // Opening the home page fills the store with the records and also leaves the award lists that
  // the stage pays from later.
  g.open("MainPage");
  ASSERT_EQ(g.prefs().getString("Stage2"), "-1#0#0");
  // The second stage starts out as "-1#0#0", so its record is opened by hand to let the finish
  // below count as a first one.
  g.prefs().setString("Stage2", "0#0#0");
  setStageStartState(1, true, "0#0", 0);
  g.t.scenes.load("RunPagesStage");
  g.frames(1);
  // This stage is loaded through the scene manager and not by openStage(), so the test has to pick
  // up the new controller itself.
  pages = ShowPageManager::instance;
  ASSERT_NE(pages, nullptr);
  // With the carousel destroyed, the awards paid below can only come from the lists kept in
  // statics.
  EXPECT_EQ(ScrollRectHelper::instance, nullptr);  // the carousel is gone with its scene
  EXPECT_EQ(runner().CarObjTemp->name(), "Car0");  // the car chosen at home

  GmaeAtribute::stars = 3;
  pages->showSuccessPage();
  g.frames(120);
  EXPECT_EQ(g.prefs().getString("Stage2"), "1#3#100");
  // The first normal finish also opened the special record of the same stage.
  EXPECT_EQ(g.prefs().getString("StageS2"), "0#0#0");
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 50);  // common "1#50"
  EXPECT_EQ(g.prefs().getInt("MainFuhuo"), 1);     // first finish "2#1"
  EXPECT_EQ(g.text("/Canvas/Result/Award/Award2/Amount"), "+1");
  EXPECT_EQ(g.text("/Canvas/Result/Info"), "");
  EXPECT_EQ(g.text("/Canvas/Result/Percent"), "100%");

  pages->GoHomeHandler();
  g.frames(1);
  EXPECT_EQ(g.t.scenes.activeName(), "MainPage");
  EXPECT_EQ(g.prefs().getInt("CurrentFinishStage"), 1);
  // The home page shows the diamonds just earned, so it reads the store again when it loads.
  EXPECT_EQ(g.text("/Canvas/Diamonds"), "50");
}

// The award lists are empty without a home visit. The finish is still recorded and the award area
// opens, but both of its slots stay hidden.
TEST_F(RunPagesTest, AStageOpenedWithoutAHomeVisitPaysNothing) {
  GmaeAtribute::isNormal = true;
  g.prefs().setString("Stage1", "0#0#0");
  openStage();
  GmaeAtribute::stars = 1;
  pages->showSuccessPage();
  EXPECT_EQ(g.prefs().getString("Stage1"), "1#1#100");
  EXPECT_TRUE(shown("/Canvas/Result/Award"));
  EXPECT_FALSE(shown("/Canvas/Result/Award/Award1"));
  EXPECT_FALSE(shown("/Canvas/Result/Award/Award2"));
  // The default of -1 comes back only if the key is absent, so this shows that no currency was
  // written at all, not even a zero.
  for (const char* key : {"MainShandian", "MainZuanshi", "MainFuhuo"})
    EXPECT_EQ(g.prefs().getInt(key, -1), -1) << key;
}

// A scene opened directly that is no carousel stage has stage index -1: no record is written.
TEST_F(RunPagesTest, ASceneThatIsNoCarouselStageRecordsNothing) {
  for (const bool success : {false, true}) {
    SCOPED_TRACE(success ? "success" : "fail");
    GmaeAtribute::isNormal = true;
    // The index is set before the stage opens and must survive the load, because the result call
    // reads it.
    GmaeAtribute::currentMusicIndex = -1;
    g.prefs().setString("Stage1", "0#0#0");
    openStage();
    if (success) {
      pages->showSuccessPage();
    } else {
      pages->showFailPage(false, 40);
    }
    EXPECT_EQ(g.prefs().getString("Stage1"), "0#0#0");
    // The default -5 differs from the stage index -1, so a stray write of that index would be
    // noticed.
    EXPECT_EQ(g.prefs().getInt("CurrentFinishStage", -5), -5);
    EXPECT_FALSE(shown("/Canvas/Result/Award"));
  }
}

TEST_F(RunPagesTest, OneResultPerRun) {
  AwardLists::lastCommonAwardDatas = {"1#10"};
  GmaeAtribute::isNormal = true;
  g.prefs().setString("Stage1", "0#0#0");
  openStage();
  // The first result wins. A second success that was let through would pay the 10 diamonds again
  // and leave 20.
  pages->showSuccessPage();
  pages->showFailPage(false, 97);  // a late wall contact before the runner stopped
  pages->showSuccessPage();        // or a second end volume
  EXPECT_EQ(g.prefs().getInt("MainZuanshi"), 10);
  EXPECT_FALSE(shown("/Canvas/Result/FailImage"));
  EXPECT_EQ(ShowPageManager::lastResult, "success");
}

TEST_F(RunPagesTest, ReportFollowsTheLastResult) {
  GmaeAtribute::isNormal = true;
  g.open("MainPage");
  openStage();
  nlohmann::json r;
  addRunPagesReport(r, g.prefs());
  EXPECT_EQ(r["result"], "running");
  // A fail is capped at 99, in the report as well as in the record below, so 100 is left to a
  // finished run.
  pages->showFailPage(false, 120);  // more than a fail can count
  addRunPagesReport(r, g.prefs());
  EXPECT_EQ(r["result"], "fail");
  EXPECT_EQ(r["rate"], 99);
  EXPECT_EQ(r["checkpoint"], 0);
  EXPECT_EQ(r["shared"].size(), 20u);
  EXPECT_EQ(r["shared"]["currentCarObj"], "Car0");
  EXPECT_EQ(r["shared"]["StageDataVersion"], "StageDataFlg0");
  EXPECT_EQ(r["records"].size(), 40u);
  // The data version flag sits in the shared block and must not be counted among the 40 records.
  EXPECT_FALSE(r["records"].contains("StageDataFlg0"));
  EXPECT_EQ(r["records"]["Stage1"], "0#0#99");

  pages->ContinueGameHandler();
  // The offer to revive is closed without confirming, so the run that follows is opened by the
  // test and is not a revived one.
  HintManager::instance->CloseHandler();
  openStage();
  GmaeAtribute::stars = 2;
  pages->showSuccessPage();
  // The same JSON object is filled again, so these checks also show that a new report replaces the
  // values of the last one.
  addRunPagesReport(r, g.prefs());
  EXPECT_EQ(r["result"], "success");
  EXPECT_EQ(r["rate"], 100);
  EXPECT_EQ(r["stars"], 2);
}

// The timing block: a histogram of the turns' errors in 15 ms bins (the outer bins take what lies
// beyond), its fullest bar at full height, and the mean with the side it leans to.
TEST_F(RunPagesTest, TimingBlockShowsTheTurnsEarlyAndLate) {
  const std::vector<float> mixed = {-0.2f, -0.031f, 0.004f, -0.006f, 0.016f, 0.018f, 0.044f, 0.3f};
  const TimingSummary s = summarizeTiming(mixed);
  EXPECT_EQ(s.turns, 8);
  // The nine bins are centred on zero, so the middle one takes errors within 7.5 ms: 4 and -6 ms
  // fall there, 16 and 18 ms in the next. The -200 and 300 ms errors go to the outer bins.
  EXPECT_EQ(s.bins, (std::array<int, kTimingBins>{1, 0, 1, 0, 2, 2, 0, 1, 1}));
  // The mean uses the errors as they are, not cut to the range of the bins: they add up to 145 ms,
  // and 145 / 8 = 18.125.
  EXPECT_NEAR(s.meanMs, 18.125, 1e-3);

  // The label rounds to whole milliseconds, so a mean of -10.25 shows as -10, and a mean of zero
  // names no side. The block sits lower on a success page than on a fail page.
  struct Case {
    bool success;
    std::vector<float> errors;
    const char* mean;
    float y;
  } cases[] = {{false, mixed, "平均 +18 毫秒（偏晚）", -150},
               {true, {-0.012f, -0.014f, 0.001f, -0.016f}, "平均 -10 毫秒（偏早）", -280},
               {true, {0.0f, 0.0f}, "平均 0 毫秒", -280},
               {false, {}, "", -150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mean);
    openStage();
    pages->showTiming(c.errors, c.success);
    EXPECT_EQ(shown("/Canvas/Result/Timing"), !c.errors.empty());
    // A run without turns has its block hidden, and its summary has no fullest bar to divide by.
    if (c.errors.empty()) continue;
    EXPECT_EQ(g.text("/Canvas/Result/Timing/Mean"), c.mean);
    EXPECT_FLOAT_EQ(g.obj("/Canvas/Result/Timing").localPosition().y, c.y);
    const TimingSummary t = summarizeTiming(c.errors);
    for (int i = 0; i < kTimingBins; ++i) {
      const float h =
          g.get<bc::RectTransform>("/Canvas/Result/Timing/Bars/B" + std::to_string(i)).size().y;
      // An empty bin may keep a thin stub, so it is only required to stay under 5.
      if (t.bins[static_cast<size_t>(i)] == 0) {
        EXPECT_LT(h, 5) << i;
      } else {
        // The fullest bin is 60 high and the others are in proportion: for the mixed errors the
        // peak is 2, so a bin with a single turn is 30 high.
        EXPECT_FLOAT_EQ(h, 60.0f * static_cast<float>(t.bins[static_cast<size_t>(i)]) /
                               static_cast<float>(t.peak()))
            << i;
      }
    }
  }
  // Errors that are no number count nowhere.
  const std::vector<float> broken = {std::numeric_limits<float>::quiet_NaN(), 0.01f};
  EXPECT_EQ(summarizeTiming(broken).turns, 1);
}

// The success burst waits while its page is hidden, then pops from small to its own size and
// keeps turning.
TEST(SuccessBurstTest, PopsWhenItsPageShowsThenTurns) {
  bctest::GameEngine g;
  g.t.load(R"({"name": "T", "objects": [{"name": "Page", "active": false, "children": [
    {"name": "Burst", "scale": [2, 2, 1], "components": [{"class": "SuccessBurst", "degreesPerSecond": 30}]}]}]})");
  bc::Object& burst = g.obj("/Page/Burst");
  g.frames(30);
  // Thirty frames pass with the page inactive, and neither the pop nor the turn may use them up.
  EXPECT_FLOAT_EQ(burst.localScale().x, 2) << "hidden: untouched";
  EXPECT_NEAR(burst.localEuler().z, 0, 1e-3);
  g.obj("/Page").setActive(true);
  g.frames(1);
  EXPECT_LT(burst.localScale().x, 2 * 0.5f) << "it starts small";
  g.frames(60);
  EXPECT_NEAR(burst.localScale().x, 2, 1e-3) << "and ends at its own size";
  EXPECT_NEAR(burst.localScale().y, 2, 1e-3);
  // Only the 61 frames since the page was shown count: 30 * 61 / 60 = 30.5 degrees. Including the
  // hidden frames would give 45.5.
  EXPECT_NEAR(burst.localEuler().z, 30 * 61 / 60.0, 0.5) << "turning at its rate";
}

}  // namespace
