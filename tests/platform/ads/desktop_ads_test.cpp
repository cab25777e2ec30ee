/*
 * Runs the desktop rewarded video in a headless engine, stepping frames by hand and checking what
 * is drawn and which result arrives. The fixture's show() starts a video and stores each result
 * with the frame it came in, while script() feeds timed input to the engine. A result comes from a
 * later update, not from inside the call or change that caused it, so the tests step frames before
 * they expect one. Many then run 400 more frames, longer than a whole video, to prove that no
 * second result follows.
 */
#include "platform/ads/desktop_ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/input/script_parser.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

using bc::DesktopAds;
using bc::ShowResult;

// Initialised in the order written, so kOverlay must stay above the two paths built from it.
const std::string kOverlay = std::string("/") + DesktopAds::kOverlayName;
const std::string kSkip = kOverlay + "/" + DesktopAds::kSkipName;
const std::string kCountdown = kOverlay + "/" + DesktopAds::kCountdownName;

// A headless engine with the UI system and the desktop ads wired as the app wires them.
struct DesktopAdsTest : ::testing::Test {
  DesktopAdsTest() {
    t.services.ads = &ads;
    t.emptyWorld();
    t.engine->addSystem(&ui);
    t.engine->addSystem(&ads);
    ads.setWorld(&t.world());  // the systems joined after the first scene opened
    ads.initialize("beatcar", true);
  }

  void script(const std::string& text) {
    auto parsed = bc::parseInputScript(text, "test-input");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // The engine gets only a raw pointer, so the fixture must keep the parsed input alive while it
    // is the source.
    input = std::make_unique<bc::ScriptedInput>(std::move(parsed.events));
    t.engine->setInputSource(input.get());
  }
  void show() {
    ads.show("rewardedVideo", [this](ShowResult r) {
      results.push_back(r);
      resultFrame = t.engine->frames();
    });
  }
  bool overlayShown() { return t.world().findByPath(kOverlay) != nullptr; }
  std::string countdown() {
    // A missing countdown gives an empty string, which fails the label comparison instead of
    // crashing the test.
    bc::Object* o = t.world().findByPath(kCountdown);
    return o ? o->get<bc::Text>()->text : "";
  }

  // Destroyed before the engine: its overlay lives in the engine's world.
  bc::UiSystem ui;
  DesktopAds ads;
  // Declared after ui and ads, so it is destroyed before them: the systems added by pointer
  // outlive the engine.
  bctest::TestEngine t;
  std::unique_ptr<bc::ScriptedInput> input;
  std::vector<ShowResult> results;
  uint64_t resultFrame = 0;  // the frame whose start delivered the last result
};

TEST_F(DesktopAdsTest, OverlayCountsDownAndFinishesAfterFiveSeconds) {
  EXPECT_TRUE(ads.isReady("rewardedVideo"));
  show();
  ASSERT_TRUE(overlayShown());
  EXPECT_GE(t.obj(kOverlay).get<bc::Canvas>()->sortOrder, 1000) << "above the game's own UI";
  EXPECT_NE(t.world().findByPath(kSkip), nullptr);
  EXPECT_FALSE(ads.isReady("rewardedVideo")) << "one video at a time";
  EXPECT_TRUE(results.empty());

  // The label rounds the remaining time up: after 59 frames 4.02 s are left and it still says 5,
  // after 60 exactly 4 s are left and it says 4, and after 299 the last fraction still says 1.
  struct Step {
    int frames;  // since the show
    const char* label;
  } steps[] = {{0, "奖励视频 5 秒"},  {1, "奖励视频 5 秒"},   {59, "奖励视频 5 秒"},
               {60, "奖励视频 4 秒"}, {180, "奖励视频 2 秒"}, {299, "奖励视频 1 秒"}};
  int done = 0;
  for (const auto& s : steps) {
    t.frames(s.frames - done);
    done = s.frames;
    EXPECT_EQ(countdown(), s.label) << "after " << s.frames << " frames";
  }
  EXPECT_TRUE(results.empty()) << "4.98 s is not yet the end";
  // Frame 300 completes the 5 s.
  t.frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
  EXPECT_FALSE(overlayShown()) << "the overlay removes itself";
  EXPECT_TRUE(ads.isReady("rewardedVideo"));
  t.frames(400);
  EXPECT_EQ(results.size(), 1u);
}

// The video plays the game's showcase: each cover with its title, held centred in turn, the strip
// wrapping round to the first; without a showcase there is no strip.
TEST_F(DesktopAdsTest, VideoShowsTheShowcaseOneItemAfterAnother) {
  show();
  EXPECT_EQ(t.world().findByPath(kOverlay + "/" + DesktopAds::kReelName), nullptr);
  // Plays the first video past its 300 frames, since a second one can't be shown while it runs.
  t.frames(301);
  ASSERT_FALSE(overlayShown());

  std::vector<bc::ShowcaseItem> items;
  for (const char* title : {"晨光草原", "霓虹夜城", "雪原晨光"})
    items.push_back({bc::Picture::make({}, title), title});
  ads.setShowcase(items);
  show();
  const std::string reelPath = kOverlay + "/" + DesktopAds::kReelName;
  ASSERT_NE(t.world().findByPath(reelPath), nullptr);
  const bc::Object& reel = t.obj(reelPath);
  ASSERT_EQ(reel.children().size(), items.size() + 1) << "the first again at the end";
  // The loop goes one past the last item, and the remainder maps that extra slot to item 0, the
  // copy that closes the strip.
  for (size_t i = 0; i <= items.size(); ++i) {
    const bc::Object& slot = *reel.children()[i];
    EXPECT_EQ(slot.get<bc::UiImage>()->sprite, items[i % items.size()].picture) << i;
    EXPECT_EQ(t.obj(reelPath + "/" + slot.name() + "/Title").get<bc::Text>()->text,
              items[i % items.size()].title);
  }
  // Which item stands at the centre (-1: the strip is between two).
  const auto centred = [&] {
    // A slot is centred when the strip's offset and its own cancel out to within 1 unit. The
    // closing copy counts as item 0.
    for (size_t i = 0; i < reel.children().size(); ++i)
      if (std::abs(reel.localPosition().x + reel.children()[i]->localPosition().x) < 1)
        return static_cast<int>(i % items.size());
    return -1;
  };
  // Frames for one item's turn at 60 per second. The steps look 2 frames after a change, when the
  // new item must already stand still, or halfway through a turn.
  const int turn = static_cast<int>(std::lround(DesktopAds::kShowcaseHold * 60));
  struct Step {
    int frame;  // since the show
    int item;
  } steps[] = {{0, 0}, {turn / 2, 0}, {turn + 2, 1}, {2 * turn + turn / 2, 2}, {3 * turn + 2, 0}};
  int done = 0;
  for (const auto& s : steps) {
    t.frames(s.frame - done);
    done = s.frame;
    EXPECT_EQ(centred(), s.item) << "after " << s.frame << " frames";
  }
  // Goes on from frame 3 * turn + 2 to 4 * turn - turn / 8, an eighth of a turn before the next
  // item is due.
  t.frames(turn - turn / 8 - 2);
  EXPECT_EQ(centred(), -1) << "gliding to the next";
}

TEST_F(DesktopAdsTest, SkipButtonGivesSkippedInTheNextFrame) {
  struct Case {
    const char* how;
    const char* input;    // at 1 s and 1.05 s after the show
    uint64_t clickFrame;  // after the show: the click is on release
  } cases[] = {
      {"scripted click", "{1} click /RewardedVideo/Skip", 60},
      {"pointer on the button", "{1} down\n{1.05} up", 63},
  };
  for (const auto& c : cases) {
    results.clear();
    const double t0 = t.engine->seconds();
    std::string text = c.input;
    // Script times are absolute and the engine's clock runs on between cases, so the marks are
    // replaced by times counted from now: with t0 = 2, {1} becomes 3.000000. A case without the
    // second mark is left as it is.
    for (auto [mark, dt] : {std::pair{"{1}", 1.0}, std::pair{"{1.05}", 1.05}})
      if (auto at = text.find(mark); at != std::string::npos)
        text.replace(at, std::string(mark).size(), std::to_string(t0 + dt));
    t.input.pointer = {400, 820};  // the skip button's centre
    script(text + "\n");
    show();
    const uint64_t start = t.engine->frames();
    t.frames(60);
    EXPECT_TRUE(results.empty()) << c.how << ": nothing before the click";
    // Five more frames cover both cases, whose results are due in frames 61 and 64.
    t.frames(5);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped}) << c.how;
    EXPECT_EQ(resultFrame - start, c.clickFrame + 1) << c.how;
    EXPECT_FALSE(overlayShown()) << c.how;
    t.frames(400);
    EXPECT_EQ(results.size(), 1u) << c.how;
    // Detached before the next case, because script() destroys the old input when it stores the
    // new one.
    t.engine->setInputSource(nullptr);
  }
}

TEST_F(DesktopAdsTest, BackdropKeepsClicksFromTheGameBelow) {
  bc::Object& game = t.world().createObject("Game");
  game.add<bc::Canvas>();
  bc::Object& play = t.world().createObject("Play", &game);
  play.add<bc::RectTransform>().setSizeDelta({1080, 1920});
  play.add<bc::UiImage>();
  int clicks = 0;
  play.add<bc::Button>().addListener([&] { ++clicks; });

  t.input.pointer = {0, -700};
  // The first tap falls in the 12 frames before the overlay exists, the second about frame 60,
  // while the video runs. The same pointer position serves both, so only the overlay can make the
  // difference.
  script("0.1 tap\n1 tap\n");
  t.frames(12);
  ASSERT_EQ(clicks, 1) << "without an overlay the game's button takes the tap";
  show();
  t.frames(60);
  EXPECT_EQ(clicks, 1) << "the overlay's backdrop takes it";
  EXPECT_TRUE(results.empty());
}

TEST_F(DesktopAdsTest, LosingTheOverlayFails) {
  struct Case {
    const char* how;
    // A plain function pointer can't capture, so the fixture is passed in.
    void (*lose)(DesktopAdsTest&);
  } cases[] = {
      {"scene change",
       [](DesktopAdsTest& f) {
         f.t.engine->openWorld(std::make_unique<bc::World>("next", f.t.services, f.t.registry),
                               "next");
       }},
      {"overlay destroyed", [](DesktopAdsTest& f) { f.t.obj(kOverlay).destroy(); }},
  };
  // The scene change comes first, so the second case also shows that a video can run in the newly
  // opened world.
  for (const auto& c : cases) {
    results.clear();
    show();
    t.frames(30);
    c.lose(*this);
    EXPECT_TRUE(results.empty()) << c.how << ": not inside the change";
    t.frames(2);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed}) << c.how;
    EXPECT_FALSE(overlayShown()) << c.how;
    t.frames(400);
    EXPECT_EQ(results.size(), 1u) << c.how;
    EXPECT_TRUE(ads.isReady("rewardedVideo")) << c.how;
  }
}

TEST_F(DesktopAdsTest, NotReadyShowsFailAndDrawNothing) {
  struct Case {
    const char* why;
    bool initialize;
    bool world;
  } cases[] = {{"not initialised", false, true}, {"no scene", true, false}};
  for (const auto& c : cases) {
    // A separate instance that the engine doesn't know, so nothing updates it until the test does
    // so by hand. Each case leaves out one of the two things a show needs.
    DesktopAds other;
    if (c.initialize) other.initialize("beatcar", true);
    if (c.world) other.setWorld(&t.world());
    EXPECT_FALSE(other.isReady("rewardedVideo")) << c.why;
    std::vector<ShowResult> got;
    other.show("rewardedVideo", [&](ShowResult r) { got.push_back(r); });
    EXPECT_TRUE(got.empty()) << c.why << ": never inside show()";
    EXPECT_FALSE(overlayShown()) << c.why;
    other.update(1.0 / 60);
    EXPECT_EQ(got, std::vector<ShowResult>{ShowResult::Failed}) << c.why;
  }
}

}  // namespace
