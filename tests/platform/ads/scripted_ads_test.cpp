/*
 * Tests the ads that play no video and answer from a script. show() notes the placement and leaves
 * a pending result: the next one queued, the default once the queue is empty, or a failure when
 * the service is not ready. A later update() delivers it to the callback after any set delay. Some
 * tests let the engine make that update, others call it directly to control the time.
 */
#include "platform/ads/scripted_ads.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"

namespace {

using bc::ShowResult;

// Shows an ad from its per-frame handler in a chosen frame and notes when the result comes.
class AdWatcher : public bc::Behaviour {
 public:
  // Compared with the engine's frame counter, which reads 1 during the first frame.
  uint64_t showInFrame = 1;
  std::vector<ShowResult> results;
  std::vector<uint64_t> resultFrames;
  bool resultSeenByUpdate = false;  // this frame's handler already saw the result
  bool insideShow = false;

  void onUpdate() override {
    // Holds only if the callback ran earlier in this same frame, which shows that ads are updated
    // before the per-frame handlers.
    if (!results.empty() && resultFrames.back() == time().frame) resultSeenByUpdate = true;
    if (time().frame != showInFrame) return;
    // Raised just for the duration of the call, so a callback run directly by show() trips the
    // expectation inside it.
    insideShow = true;
    services().ads->show("rewardedVideo", [this](ShowResult r) {
      EXPECT_FALSE(insideShow) << "a result must never arrive inside show()";
      results.push_back(r);
      resultFrames.push_back(time().frame);
    });
    insideShow = false;
  }
};

struct ScriptedAdsTest : ::testing::Test {
  ScriptedAdsTest() { t.services.ads = &ads; }
  // Declared before the engine and so destroyed after it, as the engine's services point to it.
  bc::ScriptedAds ads;
  bctest::TestEngine t;
};

TEST_F(ScriptedAdsTest, ResultArrivesAtTheStartOfTheNextFrame) {
  ads.initialize("beatcar", true);
  EXPECT_EQ(ads.gameId(), "beatcar");
  EXPECT_TRUE(ads.testMode());
  AdWatcher& w = t.emptyWorld().createObject("Watcher").add<AdWatcher>();
  // The show happens during the third frame and stays pending when that frame ends; the fourth
  // delivers it before the watcher's own handler runs.
  w.showInFrame = 3;
  t.frames(3);
  EXPECT_TRUE(w.results.empty());
  EXPECT_EQ(ads.pending(), 1u);
  t.frames(1);
  ASSERT_EQ(w.results, std::vector<ShowResult>{ShowResult::Finished});
  EXPECT_EQ(w.resultFrames[0], 4u);
  EXPECT_TRUE(w.resultSeenByUpdate) << "delivered before the frame's per-frame handlers";
  EXPECT_EQ(ads.shown(), std::vector<std::string>{"rewardedVideo"});
  t.frames(5);
  EXPECT_EQ(w.results.size(), 1u) << "one result per show";
}

TEST_F(ScriptedAdsTest, QueuedResultsComeInOrderThenTheDefault) {
  ads.initialize("id", false);
  ads.queueResult(ShowResult::Skipped);
  ads.queueResult(ShowResult::Failed);
  // Differs from the default the other tests rely on, Finished, so the last two results prove that
  // the setting took effect.
  ads.setDefaultResult(ShowResult::Skipped);
  std::vector<ShowResult> got;
  // Four shows meet two queued results: a is skipped, b fails, and c and d take the default. One
  // update delivers all four in the order shown.
  for (const char* p : {"a", "b", "c", "d"}) ads.show(p, [&](ShowResult r) { got.push_back(r); });
  EXPECT_TRUE(got.empty());
  ads.update(1.0 / 60);
  EXPECT_EQ(got, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Failed,
                                          ShowResult::Skipped, ShowResult::Skipped}));
  EXPECT_EQ(ads.shown(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(ScriptedAdsTest, NotReadyShowsFailWithoutUsingTheScript) {
  // Being ready takes both: setReady(true) does not make up for a missing initialize().
  struct Case {
    bool initialize;
    bool ready;
    bool expectReady;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    bc::ScriptedAds a;
    if (c.initialize) a.initialize("id", true);
    a.setReady(c.ready);
    a.queueResult(ShowResult::Skipped);
    EXPECT_EQ(a.isReady("rewardedVideo"), c.expectReady);
    std::vector<ShowResult> got;
    a.show("rewardedVideo", [&](ShowResult r) { got.push_back(r); });
    // The second show tells the outcomes apart. When ready, the first takes the queued Skipped and
    // the second falls back to Finished; otherwise both fail.
    a.show("rewardedVideo", [&](ShowResult r) { got.push_back(r); });
    a.update(0.016);
    const auto expected = c.expectReady
                              ? std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}
                              : std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed};
    EXPECT_EQ(got, expected) << "initialised " << c.initialize << ", ready " << c.ready;
    // Shows that fail are noted as well.
    EXPECT_EQ(a.shown().size(), 2u);
  }
}

TEST_F(ScriptedAdsTest, DelayHoldsResultsAndChainedShowsWaitForALaterUpdate) {
  ads.initialize("id", true);
  ads.setDelay(0.5);
  std::vector<int> got;
  ads.show("first", [&](ShowResult) {
    got.push_back(1);
    // Made while update() is delivering the first result, so it must wait for a later update and
    // not be answered in the same pass.
    ads.show("second", [&](ShowResult) { got.push_back(2); });
  });
  // 29 frames are about 0.483 s; the thirtieth reaches the half second.
  for (int i = 0; i < 29; ++i) ads.update(1.0 / 60);
  EXPECT_TRUE(got.empty()) << "29 frames are less than half a second";
  ads.update(1.0 / 60);
  EXPECT_EQ(got, std::vector<int>{1});
  // The new delay also applies to a show already waiting: the second was made under 0.5 s, yet a
  // single frame is now enough.
  ads.setDelay(0);
  EXPECT_EQ(ads.pending(), 1u) << "the show made inside the callback waits";
  ads.update(1.0 / 60);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

}  // namespace
