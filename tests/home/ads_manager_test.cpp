/*
 * Plays rewarded videos in a small scene against the engine's scripted ad service, checking how
 * the service is set up, which results run the reward action and what gets logged. A test sets the
 * service's behaviour, asks for a video through AdsManager::instance or the VideoManager dialog,
 * then runs frames, because a result arrives in a later frame and not inside the call. The fixture
 * loads the scene before each test body, so both instances exist by then. Loading another scene
 * clears AdsManager::instance while a result may still be pending.
 */
#include <gtest/gtest.h>

#include "platform/config/config.h"
#include "support/game_engine.h"

namespace {

// Page starts inactive, so a test can see ShowDialog() turn it on. The gameId here differs from
// the configured one, which shows whose value was used.
const char* kVideoScene = R"({"objects": [
  {"name": "Ads", "components": [{"class": "AdsManager", "gameId": "scene-id"}]},
  {"name": "Page", "active": false, "children": [
    {"name": "Panel", "children": [{"name": "Info", "components": [{"class": "Text"}]}]}]},
  {"name": "Video", "components": [{"class": "VideoManager", "HintPage": "/Page",
    "AddDialogObj": "/Page/Panel", "InfoText": "/Page/Panel/Info"}]}]})";

struct AdsManagerTest : ::testing::Test {
  bctest::GameEngine g;
  int rewards = 0;
  void SetUp() override { g.t.load(kVideoScene); }
  // Puts the level name before each text, so comparing one vector checks level, wording and number
  // of entries together.
  std::vector<std::string> logLines() {
    std::vector<std::string> out;
    for (const auto& e : g.t.log.entries())
      out.push_back(std::string(bc::logLevelName(e.level)) + " " + e.text);
    return out;
  }
};

TEST_F(AdsManagerTest, InitialisesTheServiceAtCreation) {
  EXPECT_TRUE(g.ads.initialized());
  EXPECT_EQ(g.ads.gameId(), "scene-id");
  EXPECT_FALSE(g.ads.testMode());

  bctest::GameEngine configured;
  bc::Config config;
  config.adsGameId = "configured-id";
  config.adsTestMode = true;
  // The configuration has to be in the services before load(), since the service is initialised
  // while the scene is created. Its id then wins over the scene's "scene-id".
  configured.t.services.config = &config;
  configured.t.load(kVideoScene);
  EXPECT_EQ(configured.ads.gameId(), "configured-id");
  EXPECT_TRUE(configured.ads.testMode());
}

TEST_F(AdsManagerTest, OnlyAFinishedVideoPaysAndEachResultIsLogged) {
  struct Case {
    bc::ShowResult result;
    const char* line;
    int rewards;
  } cases[] = {
      {bc::ShowResult::Failed, "error The ad failed to be shown.", 0},
      {bc::ShowResult::Skipped, "info The ad was skipped before reaching the end.", 0},
      {bc::ShowResult::Finished, "info The ad was successfully shown.", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share one engine, so log and count start afresh for each one.
    g.t.log.clear();
    rewards = 0;
    g.ads.queueResult(c.result);
    AdsManager::instance->ShowRewardedAd([this] { ++rewards; });
    EXPECT_EQ(rewards, 0);  // never inside the show call
    g.frames(3);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line});
  }
  // A failed or skipped video still counts as a request: three cases leave three entries.
  EXPECT_EQ(g.ads.shown(), (std::vector<std::string>(3, "rewardedVideo")));
}

TEST_F(AdsManagerTest, NotReadyMeansNoVideoNoActionNoLog) {
  g.ads.setReady(false);
  AdsManager::instance->ShowRewardedAd([this] { ++rewards; });
  // The frames give a wrongly queued request the time to deliver its result.
  g.frames(3);
  EXPECT_TRUE(g.ads.shown().empty());
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(g.t.log.entries().empty());
}

// The scene that asked for the video may be gone when the result comes: it is still logged, and
// pays nothing.
TEST(AdsManagerLateResult, IsLoggedButPaysNothing) {
  struct Case {
    bc::ShowResult result;
    const char* line;
  } cases[] = {
      {bc::ShowResult::Failed, "error The ad failed to be shown."},
      {bc::ShowResult::Skipped, "info The ad was skipped before reaching the end."},
      {bc::ShowResult::Finished, "info The ad was successfully shown."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    bctest::GameEngine g;
    g.t.load(kVideoScene);
    int rewards = 0;
    // The delay keeps the result pending while the scene is replaced below.
    g.ads.setDelay(1.0);
    g.ads.queueResult(c.result);
    AdsManager::instance->ShowRewardedAd([&rewards] { ++rewards; });
    g.t.load(R"({"objects": [{"name": "Elsewhere"}]})");
    EXPECT_EQ(AdsManager::instance, nullptr);
    // Cleared after the change of scene, so that the single entry expected below can only come
    // from the late result.
    g.t.log.clear();
    // Ninety frames have to outlast the one-second delay; pending() at 0 confirms that the result
    // was delivered and not just still waiting.
    g.frames(90);
    EXPECT_EQ(g.ads.pending(), 0u);
    EXPECT_EQ(rewards, 0);
    ASSERT_EQ(g.t.log.entries().size(), 1u);
    EXPECT_EQ(
        std::string(bc::logLevelName(g.t.log.entries()[0].level)) + " " + g.t.log.entries()[0].text,
        c.line);
  }
}

TEST_F(AdsManagerTest, VideoDialogHidesAtOnceAndHandsItsRewardToTheAdapter) {
  bc::Object& page = g.obj("/Page");
  VideoManager::instance->ShowDialog("获得体力×2", [this] { ++rewards; });
  EXPECT_TRUE(page.activeSelf());
  EXPECT_EQ(g.text("/Page/Panel/Info"), "获得体力×2");
  g.frames(30);
  VideoManager::instance->ButtonHandler();
  EXPECT_FALSE(page.activeSelf());
  EXPECT_FLOAT_EQ(g.obj("/Page/Panel").localScale().x, 1.0f);  // no shrink
  g.frames(2);
  EXPECT_EQ(rewards, 1);

  // Closing instead of watching: no video, no reward.
  VideoManager::instance->ShowDialog("获得钻石×100", [this] { ++rewards; });
  VideoManager::instance->CloseHandler();
  g.frames(10);
  EXPECT_FALSE(page.activeSelf());
  EXPECT_EQ(g.ads.shown().size(), 1u);
  EXPECT_EQ(rewards, 1);
}

}  // namespace
