// The shipped home scene, assets/scenes/MainPage.json: it loads, its carousel lists are those of
// the stage descriptions, its shop sells every car template, and its buttons reach the pages.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/HomeReport.h"
#include "daily/MineManager.h"
#include "home_test_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/run_clock.h"
#include "platform/prefs/prefs.h"
#include "select/ScrollRectHelper.h"

namespace hometest {
namespace {

// json::parse() throws on a missing or damaged file, so a test stops there instead of comparing
// against empty data.
json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// Runs the home tests' helpers on the shipped scene. Each open() replaces the world, so `home` and
// `carousel` are fetched again and object pointers taken before it must not be used afterwards.
class MainPageScene : public HomeTest {
 protected:
  void open(float aspect = 9.0f / 16.0f) {
    openHome(readJson(BC_ASSET_DIR "/scenes/MainPage.json"), aspect);
    ASSERT_NE(home, nullptr);
    carousel = ScrollRectHelper::instance;
    ASSERT_NE(carousel, nullptr);
  }
  // Rows count from 0, in step with the car lists of the controller: entry(1) is the row of the
  // car that costs 100.
  std::string entry(size_t i) {
    return "/Canvas/ShopPage/ShopScrollView/Viewport/Content/Car" + std::to_string(i);
  }
  ScrollRectHelper* carousel = nullptr;
};

// The cards' frames have rounded corners: the cover art and the overlays on it (the shade, the
// lock panels of both modes) leave those corners clear instead of poking out square.
TEST_F(MainPageScene, CardArtAndLocksKeepInsideTheRoundedFrames) {
  open();
  // Pixels lie row by row, four bytes each with alpha last. In a picture 10 wide, (2, 1) is pixel
  // 12, so its alpha is byte 12 * 4 + 3 = 51.
  auto alphaAt = [](const bc::UiImage& image, int x, int y) {
    const bc::Image& pic = image.sprite->pixels();
    return pic
        .rgba[(static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)) *
                  4 +
              3];
  };
  // With no cards the loop would check nothing and still pass.
  ASSERT_FALSE(carousel->listItem.empty());
  for (bc::Object* card : carousel->listItem) {
    const bc::Object* frame = card->child(0);
    ASSERT_NE(frame, nullptr);
    // The parts are found by position: the card itself, the first child of its frame, and the
    // card's children 4 and 5. Reordering children in the scene makes this test look at other
    // objects.
    const std::vector<const bc::Object*> parts = {card, frame->child(0), card->child(4),
                                                  card->child(5)};
    for (const bc::Object* part : parts) {
      ASSERT_NE(part, nullptr);
      SCOPED_TRACE(part->path());
      const auto* image = part->get<bc::UiImage>();
      ASSERT_TRUE(image && image->sprite) << "a picture with corners of its own";
      const int w = image->sprite->width(), h = image->sprite->height();
      for (const auto& [x, y] :
           {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
        EXPECT_EQ(alphaAt(*image, x, y), 0) << "corner " << x << "," << y;
    }
  }
}

TEST_F(MainPageScene, OpensOnTheHomeTabWithTheSeededTopBar) {
  open();
  frames(2);
  EXPECT_EQ(text("/Canvas/TopBar/Energy/EnergyText"), "10/10");
  EXPECT_EQ(text("/Canvas/TopBar/Diamonds/DiamondText"), "0");
  EXPECT_EQ(text("/Canvas/TopBar/Hearts/HeartText"), "0/10");
  EXPECT_TRUE(shown("/Canvas/HomePage"));
  EXPECT_FALSE(shown("/Canvas/ShopPage"));
  EXPECT_FALSE(shown("/Canvas/ExitPage"));
  EXPECT_EQ(sprite("/Canvas/TabBar/Tabs/HomeTab/TabHome"), "icons/tab_home_1.svg");
  EXPECT_EQ(text("/Canvas/HomePage/TitleObj/Title"), "晨光草原");
  EXPECT_EQ(text("/Canvas/MinePage/Offset/Time"), "0");
  // The shipped scene has to open without a log line that names the controller.
  for (const auto& e : g.t.log.entries())
    EXPECT_EQ(e.text.find("MainPageController"), std::string::npos) << e.text;
}

TEST_F(MainPageScene, CarouselListsFollowTheStageDescriptions) {
  open();
  const size_t cards = carousel->listItem.size();
  ASSERT_LE(cards, 20u);
  // The lists run parallel to the cards and are read with a card's index below, so each needs
  // exactly one entry for every card.
  for (auto* list : {&carousel->titleList, &carousel->stageName, &carousel->lightControl,
                     &carousel->commonAwardDatas, &carousel->firstAwardDatas})
    EXPECT_EQ(list->size(), cards);
  EXPECT_EQ(carousel->musicClips.size(), cards);
  EXPECT_EQ(carousel->musicStartTime.size(), cards);
  EXPECT_EQ(carousel->unLockValues.size(), cards);

  // Only the selected card's preview is read; the others wait until their card is chosen.
  frames(2);
  // The last part of the condition covers a selected card without a clip: it has nothing to load
  // and stays unloaded. This check must come before the loop over the descriptions, which asks the
  // cards for their clips.
  for (size_t i = 0; i < cards; ++i)
    EXPECT_EQ(carousel->musicClips[i].loaded(),
              static_cast<int>(i) == carousel->currentMusicIndex && carousel->musicClips[i])
        << "card " << i;

  std::set<size_t> described;
  for (const auto& file : std::filesystem::directory_iterator(BC_ASSET_DIR "/stages")) {
    const json stage = readJson(file.path());
    const json& block = stage["carousel"];
    // The description names its own card, so the order in which the directory lists the files does
    // not matter.
    const size_t i = block["index"].get<size_t>();
    SCOPED_TRACE(file.path().filename().string());
    ASSERT_LT(i, cards);
    // Kept for the last loop, which looks at the cards that no description claims.
    described.insert(i);
    EXPECT_EQ(carousel->titleList[i], stage["title"]);
    EXPECT_EQ(carousel->stageName[i], stage["scene"]);
    EXPECT_EQ(carousel->lightControl[i], block["lightControl"]);
    EXPECT_FLOAT_EQ(carousel->musicStartTime[i], block["previewStart"].get<float>());
    EXPECT_EQ(carousel->unLockValues[i], block["unlock"]);
    EXPECT_EQ(carousel->commonAwardDatas[i], block["commonAward"]);
    EXPECT_EQ(carousel->firstAwardDatas[i], block["firstAward"]);
    std::string error;
    // Fetched by path from the assets; the card's own clip must have the same name and give an
    // equal result.
    const auto clip =
        g.t.assets.get<bc::AudioClip>("music/" + stage["music"].get<std::string>() + ".ogg", error);
    EXPECT_EQ(carousel->musicClips[i].name(),
              "music/" + stage["music"].get<std::string>() + ".ogg");
    EXPECT_EQ(carousel->musicClips[i].get(error), clip) << error;
  }
  // An empty stages directory would skip every comparison above without a failure.
  EXPECT_FALSE(described.empty());
  // The other cards stand for stages not yet built.
  for (size_t i = 0; i < cards; ++i)
    if (!described.count(i)) {
      // "-1" in place of a scene name marks a card that has no stage.
      EXPECT_EQ(carousel->stageName[i], "-1") << i;
    }
}

TEST_F(MainPageScene, TheShopSellsEveryCarFromItsOwnTemplate) {
  open();
  const size_t cars = home->ShopCarMainList.size();
  ASSERT_GE(cars, 6u);
  // These lists are indexed by the shop row, so they may be longer than the shop but not shorter.
  ASSERT_GE(home->CarObjList.size(), cars);
  ASSERT_GE(home->CarHelpLineNum.size(), cars);
  ASSERT_GE(home->ShopItemCostData.size(), cars);
  std::set<std::string> templates;
  // A look is the body's red, green and blue plus the number of children under it. Two cars may
  // share a paint if their bodies differ in that number.
  std::set<std::vector<float>> looks;
  for (size_t i = 0; i < cars; ++i) {
    SCOPED_TRACE(i);
    const bc::Object* car = home->CarObjList[i].root;
    ASSERT_NE(car, nullptr);
    templates.insert(car->name());
    // The runner takes the lights from child 0 and the body from child 1.
    ASSERT_NE(car->child(0), nullptr);
    ASSERT_NE(car->child(1), nullptr);
    EXPECT_NE(car->child(0)->getInChildren<bc::Light>(), nullptr);
    const auto* paint = car->child(1)->getInChildren<bc::MeshRenderer>();
    ASSERT_NE(paint, nullptr);
    const bc::Color c = paint->material.color;
    looks.insert({c.r, c.g, c.b, static_cast<float>(car->child(1)->childCount())});
    EXPECT_GE(home->CarHelpLineNum[i], 0);
    EXPECT_LE(home->CarHelpLineNum[i], 6);

    // With nothing bought yet, row 0 shows child 2 of its holder and the other rows show child 0,
    // the price. Row 1 must read "100".
    const bc::Object& holder = *g.obj(entry(i)).child(3);
    EXPECT_EQ(holder.child(0)->activeSelf(), i != 0);
    EXPECT_EQ(holder.child(2)->activeSelf(), i == 0);
    if (i != 0) {
      EXPECT_EQ(holder.child(0)->getInChildren<bc::Text>()->text,
                std::to_string(home->ShopItemCostData[i]));
    }
  }
  // A set drops duplicates, so a size equal to the number of cars proves that no two rows share a
  // template name.
  EXPECT_EQ(templates.size(), cars);
  EXPECT_EQ(looks.size(), cars) << "two cars share a body colour and shape";
  // Six prices here, together with at least six cars and at least as many prices as cars above,
  // fix the shop at exactly six. Adding a car means extending this list.
  EXPECT_EQ(home->ShopItemCostData, (std::vector<int>{0, 100, 200, 300, 400, 500}));
}

TEST_F(MainPageScene, ButtonsReachTheirPagesAndDialogs) {
  open();
  frames(1);
  // A click is queued and one frame is run, so the expectations that follow see its effect.
  click("/Canvas/TabBar/Tabs/SortTab");
  EXPECT_FALSE(shown("/Canvas/HomePage"));
  EXPECT_TRUE(shown("/Canvas/SortPage/SortScrollView"));
  const std::string rows = "/Canvas/SortPage/SortScrollView/Viewport/Content/Row";
  EXPECT_EQ(text(rows + "0/Name"), "username0");
  EXPECT_EQ(text(rows + "9/Score"), "9000");
  EXPECT_EQ(text("/Canvas/SortPage/MySortObj/Badge/Rank"), "100");

  click("/Canvas/TabBar/Tabs/ShopTab");
  EXPECT_TRUE(shown("/Canvas/ShopPage"));
  click(entry(1) + "/Status/PricePanel");
  EXPECT_TRUE(shown("/Canvas/HintPage"));
  EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), "需花费100钻石");
  click("/Canvas/HintPage/Panel/Close");
  // The dialog is given half a second to close before it is looked at; pages switched by a tab are
  // checked straight after the click.
  seconds(0.5);
  EXPECT_FALSE(shown("/Canvas/HintPage"));

  click("/Canvas/TabBar/Tabs/HomeTab");
  click("/Canvas/HomePage/ItemsObj/NoticeButton");
  EXPECT_TRUE(shown("/Canvas/MessagePage"));
  // The top bar still answers while the notices page is open.
  click("/Canvas/TopBar/Energy/Add");
  EXPECT_TRUE(shown("/Canvas/VideoPage"));
  EXPECT_EQ(text("/Canvas/VideoPage/Panel/Info"), "获得体力×2");

  pressBack();  // closes the video dialog
  seconds(0.5);
  // The first press is used up by the dialog, so the exit page must not appear until the second.
  EXPECT_FALSE(shown("/Canvas/VideoPage"));
  EXPECT_FALSE(shown("/Canvas/ExitPage"));
  pressBack();
  EXPECT_TRUE(shown("/Canvas/ExitPage"));
  click("/Canvas/ExitPage/Panel/Stay");
  EXPECT_FALSE(shown("/Canvas/ExitPage"));
}

// Back closes what is in front, one layer a press, through its own close button; only with
// nothing open does it ask to leave, and on the exit page it stays.
TEST_F(MainPageScene, TheBackKeyClosesTheTopmostDialogBeforeAskingToLeave) {
  struct Case {
    const char* name;
    std::vector<std::string> opens;   // clicks that open the dialogs
    // Front to back: in the last case the video dialog was opened over the data page, so it comes
    // first and the data page second.
    std::vector<std::string> layers;  // what each press of Back closes, in order
  };
  const std::string shopEntry = entry(1) + "/Status/PricePanel";
  const std::vector<Case> cases = {
      {"award dialog", {"/Canvas/HomePage/ItemsObj/AwardButton"}, {"/Canvas/AwardPage"}},
      {"video dialog", {"/Canvas/TopBar/Diamonds/Add"}, {"/Canvas/VideoPage"}},
      {"licence page",
       {"/Canvas/TabBar/Tabs/MineTab", "/Canvas/MinePage/LicenceButton"},
       {"/Canvas/MinePage/LicencePage"}},
      {"calibration page, measuring",
       {"/Canvas/TabBar/Tabs/MineTab", "/Canvas/MinePage/Offset/Calibrate",
        "/Canvas/MinePage/CalibrationPage/SoundMode"},
       {"/Canvas/MinePage/CalibrationPage"}},
      {"purchase over the shop", {"/Canvas/TabBar/Tabs/ShopTab", shopEntry}, {"/Canvas/HintPage"}},
      {"video dialog over the data page",
       {"/Canvas/TabBar/Tabs/MineTab", "/Canvas/MinePage/DataButton", "/Canvas/TopBar/Energy/Add"},
       {"/Canvas/VideoPage", "/Canvas/MinePage/DataPage"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case leaves no tab or dialog of the one before. The store carries over,
    // but no case completes a purchase.
    open();
    frames(1);
    for (const std::string& path : c.opens) click(path);
    // A layer that never opened would let the "no longer shown" checks below pass without meaning
    // anything.
    for (const std::string& layer : c.layers) ASSERT_TRUE(shown(layer)) << layer;
    for (size_t i = 0; i < c.layers.size(); ++i) {
      pressBack();
      seconds(0.5);
      EXPECT_FALSE(shown(c.layers[i])) << c.layers[i];
      // One press may close one layer only: after the first press in the last case, the data page
      // must still be there.
      for (size_t j = i + 1; j < c.layers.size(); ++j) EXPECT_TRUE(shown(c.layers[j]));
      EXPECT_FALSE(shown("/Canvas/ExitPage"));
    }
    // With every layer gone, one press brings up the exit page and the next takes it away again,
    // which means staying in the game.
    pressBack();
    EXPECT_TRUE(shown("/Canvas/ExitPage"));
    pressBack();
    EXPECT_FALSE(shown("/Canvas/ExitPage"));
  }
  // Closing the measuring calibration page stopped its track and let the run clock go.
  ASSERT_NE(g.t.services.runClock, nullptr);
  EXPECT_FALSE(g.t.services.runClock->followsMusic());
}

// A store whose offset was set under the old timing gets one notice on the settings page, the
// first time it is seen; a store at 0, or one already marked, gets none.
TEST_F(MainPageScene, AnOldOffsetGetsOneCalibrationNotice) {
  struct Case {
    const char* name;
    int offset;
    bool marked;
    bool notice;
  } cases[] = {{"old offset", 300, false, true},
               {"no offset", 0, false, false},
               {"already marked", -200, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so a mark left by the case before would suppress the notice. It
    // has to be emptied before the offset is set.
    g.prefs().replaceAll({});
    setPref("GameTimeSpan", c.offset);
    if (c.marked) setPref("OffsetTimingMarked", 1);
    open();
    frames(1);
    if (hintShown()) click("/Canvas/HintPage/Panel/Close");  // the store notice, if any
    seconds(0.5);
    // A dialog still open here would be mistaken for the offset notice.
    ASSERT_FALSE(hintShown());
    click("/Canvas/TabBar/Tabs/MineTab");
    frames(1);
    EXPECT_EQ(hintShown(), c.notice);
    if (c.notice) {
      EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), kOffsetNotice);
    }
    // The mark is set in all three cases, even at offset 0. A player who is at 0 now and chooses
    // 300 later therefore gets no notice about the old timing.
    EXPECT_EQ(g.prefs().getInt("OffsetTimingMarked", 0), 1);
    EXPECT_EQ(g.prefs().getInt("GameTimeSpan", 0), c.offset) << "the offset itself stays";
    if (hintShown()) click("/Canvas/HintPage/Panel/Close");
    seconds(0.5);
    // Never again: not on the next visit, not in the next session.
    click("/Canvas/TabBar/Tabs/HomeTab");
    click("/Canvas/TabBar/Tabs/MineTab");
    frames(1);
    EXPECT_FALSE(hintShown());
    // Opening again with the store kept stands for the next session.
    open();
    click("/Canvas/TabBar/Tabs/MineTab");
    frames(1);
    EXPECT_FALSE(hintShown());
  }
}

// A store another process holds locked: the home page says this session's progress is not kept.
TEST_F(MainPageScene, AStoreThatCannotBeWrittenIsSaidOnTheHomePage) {
  // The process id keeps test runs going on at the same time out of each other's store.
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("unsaved-home-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto store = bc::SqlitePrefs::open(dir / "prefs.db", g.t.log);
  // Written before the lock is taken, so the top bar has a known amount to show while the store
  // cannot be written.
  store->setInt("MainZuanshi", 5);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
  // SQLite holds locks per connection, so a second connection in this process blocks writes as
  // another process would, until the ROLLBACK.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Swapped in before open(), so the home page meets the locked store from its first frame.
  g.t.services.prefs = store.get();
  open();
  frames(1);
  EXPECT_TRUE(shown("/Canvas/HintPage"));
  EXPECT_EQ(text("/Canvas/HintPage/Panel/Info"), "存档无法写入，本次进度不会保存");
  EXPECT_EQ(text("/Canvas/TopBar/Diamonds/DiamondText"), "5");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The order matters: the world is dropped while its store still exists, then the services go
  // back to the fixture's store. `store` is destroyed at the end of this test, before the engine,
  // which must not be left pointing to it. `home` is cleared because its object goes with the
  // world.
  home = nullptr;
  g.t.emptyWorld();
  g.t.services.prefs = &g.t.prefs;
  std::filesystem::remove_all(dir);
}

TEST_F(MainPageScene, TheReportCarriesTheCarouselSelectionWhileHomeIsOpen) {
  open();
  json report = json::object();
  addHomeReport(report);
  EXPECT_EQ(report["home"], (json{{"currentMusicIndex", 0}, {"currentIsNormal", true}}));

  click("/Canvas/HomePage/TabsObj/TabRight0");
  // Added to the report that already has a "home" entry, so the new selection has to replace the
  // old one.
  addHomeReport(report);
  EXPECT_EQ(report["home"]["currentIsNormal"], false);

  g.t.emptyWorld();
  // Starts from an empty object, because the old report still holds the "home" entry written while
  // the scene was open.
  report = json::object();
  addHomeReport(report);
  EXPECT_FALSE(report.contains("home"));
}

}  // namespace
}  // namespace hometest
