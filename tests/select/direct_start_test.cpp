// A stage opened by name without a home visit: its index and lights come from the home scene's
// carousel lists; a scene that is no carousel stage gets no index and the store is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/GmaeAtribute.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "select/DirectStageStart.h"
#include "support/scratch.h"

namespace {

const char* kHome = R"({"objects": [{"name": "Canvas", "children": [
  {"name": "Home", "components": [{"class": "MainPageController", "CarHelpLineNum": [4, 9],
                                   "TotalShandianNum": 7}]},
  {"name": "Carousel", "components": [{"class": "ScrollRectHelper",
    "stageName": ["Stage1", "Stage2", "Stage3"], "lightControl": ["0#0", "1#1", "1#0"],
    "unLockValues": [0, 2, 4]}]}]}]})";

struct DirectStart : ::testing::Test {
  void SetUp() override {
    restoreSharedStateDefaults();
    dir = bctest::testScratchDir("direct_start");
    std::ofstream(dir / "MainPage.json") << kHome;
  }
  void TearDown() override { restoreSharedStateDefaults(); }

  std::filesystem::path dir;
  bc::MemoryPrefs prefs;
  bc::Log log;
};

TEST_F(DirectStart, ACarouselStageTakesItsIndexAndLightsAndSeedsTheStore) {
  prepareDirectStageStart(prefs, log, dir / "MainPage.json", "Stage2", "special", std::nullopt);
  EXPECT_EQ(GmaeAtribute::currentMusicIndex, 1);
  EXPECT_FALSE(GmaeAtribute::isNormal);
  EXPECT_TRUE(GmaeAtribute::isLightFlg);
  EXPECT_TRUE(GmaeAtribute::isLightControlFlg);
  EXPECT_EQ(GmaeAtribute::carHelpLineNum, 4);
  EXPECT_EQ(prefs.getInt("MainShandian", -1), 7) << "seeded with the home scene's energy cap";
  EXPECT_EQ(prefs.getString("Stage1"), "0#0#0") << "the unlock pass ran";
  EXPECT_EQ(prefs.getString("Stage2"), "-1#0#0");
  EXPECT_EQ(prefs.getString("StageS3"), "-1#0#0");

  // A seeded store is not seeded again, and a checkpoint skips the start page.
  prefs.setInt("MainShandian", 2);
  prepareDirectStageStart(prefs, log, dir / "MainPage.json", "Stage1", "normal", 1);
  EXPECT_EQ(prefs.getInt("MainShandian", -1), 2);
  EXPECT_EQ(GmaeAtribute::currentMusicIndex, 0);
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 1);
  EXPECT_FALSE(GmaeAtribute::isShowStart);
}

TEST_F(DirectStart, NoCarouselStageGetsNoIndexAndTouchesNothing) {
  struct Case {
    const char* name;
    std::filesystem::path home;
    const char* scene;
    size_t logLines;
  } cases[] = {
      {"not in the carousel", dir / "MainPage.json", "Demo", 0},
      {"a path to a scene file", dir / "MainPage.json", "tests/Stage3.json", 0},
      {"home scene unreadable", dir / "missing.json", "Stage3", 1},
      {"the home scene itself: not read", dir / "Gone.json", "Gone", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    GmaeAtribute::currentMusicIndex = 0;
    prepareDirectStageStart(prefs, log, c.home, c.scene, "normal", std::nullopt);
    EXPECT_EQ(GmaeAtribute::currentMusicIndex, -1);
    EXPECT_TRUE(GmaeAtribute::isNormal);
    EXPECT_TRUE(prefs.all().empty());
    EXPECT_EQ(log.entries().size(), c.logLines);
  }
}

// A stage start skims the shipped home scene instead of parsing it: it must start the stages as
// the full parse's lists say.
TEST_F(DirectStart, TheShippedHomeSceneSkimmedGivesTheListsItsParseGives) {
  const std::filesystem::path home =
      std::filesystem::path(BC_ASSET_DIR) / "scenes" / "MainPage.json";
  std::ifstream in(home);
  const HomeCarouselLists full = readHomeCarouselLists(nlohmann::json::parse(in));
  ASSERT_GE(full.stageName.size(), 3u);
  ASSERT_TRUE(full.energyCap);
  for (size_t i = 0; i < full.stageName.size(); ++i) {
    SCOPED_TRACE(full.stageName[i]);
    restoreSharedStateDefaults();
    bc::MemoryPrefs fresh;
    prepareDirectStageStart(fresh, log, home, full.stageName[i], "normal", std::nullopt);
    EXPECT_EQ(GmaeAtribute::currentMusicIndex, static_cast<int>(i));
    EXPECT_EQ(GmaeAtribute::carHelpLineNum,
              full.carHelpLineNum.empty() ? 0 : full.carHelpLineNum[0]);
    EXPECT_EQ(fresh.getInt("MainShandian", -1), *full.energyCap);
  }
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
