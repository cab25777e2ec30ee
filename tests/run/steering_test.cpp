// The runner's steering: the start tap, the turn rule, the ground gate, the start page's gate,
// and the failed end of a run with its completion rate.
#include "run_test_support.h"
#include "runpages/ShowPageManager.h"

namespace runtest {
namespace {

using Steering = RunTest;

// The same input has two meanings, depending on `start`: the first tap sets the run and the music
// going and leaves the heading alone, the next one turns and spawns the effect.
TEST_F(Steering, FirstTapOnlyStartsTheRunAndTheSecondTurns) {
  load(runnerScene());
  frames(5);
  MainLine& r = runner();
  // Taken before the tap, so the distance below also covers the start frame.
  const bc::Vec3 rest = r.object().position();
  EXPECT_FALSE(r.start);
  EXPECT_FALSE(r.StartAudio->isPlaying());

  tap();
  EXPECT_TRUE(r.start);
  EXPECT_TRUE(r.controlFlg);
  EXPECT_TRUE(r.StartAudio->isPlaying());
  EXPECT_FLOAT_EQ(headingOf(r.object()), 0);
  EXPECT_EQ(countRoots("Spark"), 0) << "the start tap spawns no tap effect";

  frames(30);
  // Thirty frames are half a second, so 5 units. The tolerance is far below one frame's 0.167
  // units, which means the frame of the start tap must not move the runner itself.
  EXPECT_NEAR(r.object().position().z - rest.z, 10 * 30 / 60.0, 0.01) << "drives at 10 per second";
  EXPECT_GT(r.MainBody->localPosition().y, 0.0f) << "the car body bobs while driving";
  EXPECT_LE(r.MainBody->localPosition().y, 0.2f);

  tap();
  EXPECT_NEAR(headingOf(r.object()), 90, 1e-3);
  EXPECT_EQ(countRoots("Spark"), 1);
}

// With keepFoward the heading alternates between the two fixed ones; without it, each turn adds
// changeVector to the current heading.
struct TurnCase {
  const char* name;
  bool keepFoward;
  bc::Vec3 changeVector;
  bool firstHeading;  // checkPoint0TargetInit
  // Headings are kept in [0, 360), so -90 per tap from 0 reads 270, 180, 90.
  float headings[3];  // after each of three turns
};

TEST_F(Steering, TurnRuleAlternatesOrAddsAndNowForwardAlwaysToggles) {
  const TurnCase cases[] = {
      {"two headings", true, {0, 90, 0}, true, {90, 0, 90}},
      {"two headings from the second", true, {0, 90, 0}, false, {0, 90, 0}},
      {"a quarter turn per tap", false, {0, 90, 0}, true, {90, 180, 270}},
      {"a quarter turn the other way", false, {0, -90, 0}, true, {270, 180, 90}},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetSharedState();
    load(runnerScene({{"KeepFoward", c.keepFoward},
                      {"ChangeVector", {c.changeVector.x, c.changeVector.y, c.changeVector.z}},
                      {"checkPoint0TargetInit", c.firstHeading}}));
    startRun();
    MainLine& r = runner();
    // NowForward is followed separately from the real heading: it swaps between the two fixed
    // headings on each turn even when the heading itself goes by changeVector.
    bc::Vec3 expectedNow = c.firstHeading ? r.Block_Foward1 : r.Block_Foward2;
    for (int i = 0; i < 3; ++i) {
      // Space taps count like the pointer.
      if (i == 1)
        player.space();
      else
        player.press();
      frame();
      player.release();
      frame();
      expectedNow = expectedNow == r.Block_Foward1 ? r.Block_Foward2 : r.Block_Foward1;
      EXPECT_NEAR(headingOf(r.object()), c.headings[i], 1e-3) << "turn " << i + 1;
      EXPECT_EQ(r.NowForward, expectedNow) << "turn " << i + 1;
    }
  }
}

TEST_F(Steering, TapsWithoutGroundContactAreIgnored) {
  load(runnerScene());
  frames(5);
  MainLine& r = runner();
  bc::Object& floor = t.obj("/Floor");

  // Switching the floor off ends its contact without moving the runner, so `down` is the one
  // condition for a tap that changes here.
  floor.setActive(false);
  frame();
  EXPECT_FALSE(r.down);
  tap();
  frame();
  EXPECT_FALSE(r.start) << "the first tap in the air does not start";
  EXPECT_FALSE(r.StartAudio->isPlaying());

  floor.setActive(true);
  frames(2);
  EXPECT_TRUE(r.down);
  // A fresh tap is needed: the one made in the air was dropped, not kept for the landing.
  startRun();

  floor.setActive(false);
  frame();
  tap();
  EXPECT_FLOAT_EQ(headingOf(r.object()), 0) << "no turn in the air";
}

TEST_F(Steering, MovingOntoTheNextFloorPieceKeepsTheGround) {
  // Two pieces meeting at z = 2: one contact ends while the other goes on.
  json scene = runnerScene();
  // Object 2 is the floor. It now spans z = -6 to 2 and Floor2 spans 2 to 10. The runner is 0.5
  // long, so it touches both while its centre is between 1.75 and 2.25, about three frames at
  // speed 10.
  scene["objects"][2]["position"] = {0, -0.5, -2};
  scene["objects"][2]["components"][0]["size"] = {4, 1, 8};
  scene = withObjects(scene, {{{"name", "Floor2"},
                               {"tag", "Floor"},
                               {"position", {0, -0.5, 6}},
                               {"components", {{{"class", "BoxCollider"}, {"size", {4, 1, 8}}}}}}});
  load(scene);
  startRun();
  MainLine& r = runner();
  auto* body = r.object().get<bc::Body>();
  bool sawBoth = false;
  for (int i = 0; i < 30; ++i) {
    frame();
    // Proves that the overlap took place; without it the check on `down` could pass without the
    // case ever arising.
    sawBoth |= body->touching.size() == 2;
    EXPECT_TRUE(r.down) << "frame " << i;
  }
  EXPECT_TRUE(sawBoth);
  // The first contact has ended by now, so `down` has outlived the loss of one of two contacts.
  EXPECT_EQ(body->touching.size(), 1u);
}

TEST_F(Steering, StartPageHoldsTheFirstTapUntilItsButton) {
  GmaeAtribute::isShowStart = true;
  load(withObjects(
      runnerScene(),
      {{{"name", "StartPage"}},
       {{"name", "Pages"},
        {"components", {{{"class", "ShowPageManager"}, {"startPage", "/StartPage"}}}}}}));
  frames(3);
  MainLine& r = runner();
  const bc::Vec3 rest = r.object().position();
  tap();
  frames(10);
  EXPECT_FALSE(r.start);
  EXPECT_FALSE(r.StartAudio->isPlaying());
  EXPECT_EQ(r.object().position().z, rest.z);

  // Calls the handler directly, as this bare scene has no button. The tap held back earlier is not
  // replayed; a new one starts the run.
  ShowPageManager::instance->StartGameHandler();
  tap();
  EXPECT_TRUE(r.start);
  EXPECT_TRUE(r.StartAudio->isPlaying());
}

// The run pages, bare: they take the fail and success calls.
json withPages(json scene) {
  return withObjects(std::move(scene),
                     {{{"name", "Pages"}, {"components", {{{"class", "ShowPageManager"}}}}}});
}

// The rate is a whole percentage, rounded down and held at 99 even when the music is at its end. A
// clip of length 0 gives 0, with no division by it.
struct RateCase {
  double clipSeconds;
  double failAt;
  int rate;
};

TEST_F(Steering, FailReportsTheMusicShareTruncatedBelowOneHundred) {
  // 57 is there for the rounding: 57 / 100 * 100 comes out just under 57 in doubles and would be
  // cut to 56, while multiplying by 100 first keeps it exact.
  const RateCase cases[] = {
      {100, 12.34, 12}, {100, 57, 57}, {100, 99.9, 99}, {100, 100, 99}, {0, 5, 0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failAt << " s of " << c.clipSeconds << " s");
    resetSharedState();
    GmaeAtribute::isShowStart = false;
    clip = silentClip(c.clipSeconds);
    load(withPages(runnerScene()));
    MainLine& r = runner();
    // The run is never started, so the music stands still at this position while the runner drops
    // from the missing floor onto the wall below.
    r.StartAudio->setTime(c.failAt);
    t.obj("/Floor").setActive(false);
    ASSERT_TRUE(framesUntil([&] { return r.over; }));
    EXPECT_EQ(ShowPageManager::lastResult, "fail");
    EXPECT_EQ(ShowPageManager::lastRate, c.rate);
    EXPECT_NEAR(r.clipCurrent, std::min(c.failAt, c.clipSeconds), 1e-4);
    EXPECT_FALSE(r.StartAudio->isPlaying());
  }
}

TEST_F(Steering, TwoWallContactsInOneFrameEndTheRunOnce) {
  GmaeAtribute::isShowStart = false;
  json scene = withPages(runnerScene());
  // Two walls side by side under the runner's path: it lands on both in the same step.
  scene["objects"][3]["position"] = {-0.5, -3, 10};
  // This wall covers x = -1 to 0 and Wall2 covers 0 to 1, so the runner, 0.5 wide around x = 0,
  // lands on both. The length of 40 leaves room for the distance it drives while falling.
  scene["objects"][3]["components"][0]["size"] = {1, 1, 40};
  scene =
      withObjects(scene, {{{"name", "Wall2"},
                           {"tag", "Wall"},
                           {"position", {0.5, -3, 10}},
                           {"components", {{{"class", "BoxCollider"}, {"size", {1, 1, 40}}}}}}});
  load(scene);
  startRun();
  MainLine& r = runner();
  frames(20);
  t.obj("/Floor").setActive(false);
  ASSERT_TRUE(framesUntil([&] { return r.over; }));
  EXPECT_EQ(r.object().get<bc::Body>()->touching.size(), 2u);
  // A second end would read the music after it was stopped and rewound.
  EXPECT_GT(r.clipCurrent, 0.5f);
  // 30 is the length of the fixture's default clip in seconds. The product is formed before the
  // division, so that truncating gives the same whole number as the reported rate.
  EXPECT_EQ(ShowPageManager::lastRate, static_cast<int>(double{r.clipCurrent} * 100.0 / 30.0));
  // A direct second call stands for any later contact: it must leave the recorded time as it is.
  r.gameoverAni();
  EXPECT_GT(r.clipCurrent, 0.5f) << "the run ends once";
  const bc::Vec3 stopped = r.object().position();
  frames(5);
  EXPECT_EQ(r.object().position().x, stopped.x);
  EXPECT_EQ(r.object().position().z, stopped.z) << "an ended run no longer drives";
}

}  // namespace
}  // namespace runtest
