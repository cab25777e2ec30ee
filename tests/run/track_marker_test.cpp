// Track markers: what each volume does to the run when the runner passes, and that nothing else
// sets them off.
#include <filesystem>
#include <fstream>

#include "platform/scene/scene_manager.h"
#include "run/ButtonController.h"
#include "run/TrackMarkers.h"
#include "run_test_support.h"
#include "runpages/ShowPageManager.h"
#include "support/scratch.h"

namespace runtest {
namespace {

// Each test builds the same scene and then triggers a marker in one of two ways: it sweeps the
// runner through the row, or it moves one volume onto the runner so that the run stays on its own
// floor and path.
class Markers : public RunTest {
 protected:
  // Every marker in a row along +x at z = 100, far from the runner's path, plus the run pages
  // with their star counter, a door and a stone that can be thrown through the row.
  json markerScene() {
    // Building the scene also clears this flag, so call markerScene() after resetSharedState() and
    // before load(). The pages then come up with it already false.
    GmaeAtribute::isShowStart = false;
    // The order of this list matters: the end trigger test reaches EndTrigger by its index in the
    // finished array. The gaps along x let a sweep at a fixed x pass through a single volume.
    json scene = withObjects(
        runnerScene(),
        {volume("CheckPoint", {0, 0.5f, 100}, {{"class", "CheckPointTriger"}, {"checkPoint", 2}}),
         volume("Star", {4, 0.5f, 100}, {{"class", "StarController"}}),
         volume("Star2", {6, 0.5f, 100}, {{"class", "StarController"}}),
         volume("Tilt", {8, 0.5f, 100}, {{"class", "MainLineAngleSwitchManager"}, {"angle", 20}}),
         volume("Speed", {12, 0.5f, 100}, {{"class", "MainLineSpeedChangeManager"}}),
         volume("SlideStart", {16, 0.5f, 100}, {{"class", "SlideController"}}),
         volume("Switch", {20, 0.5f, 100},
                {{"class", "SwitchTargetManager"},
                 {"TargetFlg", false},
                 {"TargetVector", {0, 45, 0}}}),
         volume("LineSwitch", {22, 0.5f, 100}, {{"class", "LineShowSwitch"}}),
         volume("EndTrigger", {24, 0.5f, 100},
                {{"class", "EndingTrigger"}, {"MainCar", "/Camera"}, {"DoorObj", "/Door"}}),
         volume("End", {28, 0.5f, 100}, {{"class", "Ending"}, {"StartAudio", "/Music"}}),
         {{"name", "Door"}, {"position", {30, 1, 110}}},
         {{"name", "Heart"}, {"components", {{{"class", "HeartShowManager"}}}}},
         {{"name", "Canvas"},
          {"components", {{{"class", "Canvas"}}}},
          {"children", {{{"name", "StarCount"}, {"components", {{{"class", "Text"}}}}}}}},
         {{"name", "Pages"},
          {"components",
           {{{"class", "ShowPageManager"}, {"testText", "/Canvas/StarCount"}},
            {{"class", "ButtonController"}}}}},
         {{"name", "Stone"},
          {"tag", "Stone"},
          {"position", {-10, 0.5, 100}},
          {"components",
           {{{"class", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}, {{"class", "Body"}}}}}});
    return scene;
  }
  bc::Text& starCount() { return *t.obj("/Canvas/StarCount").get<bc::Text>(); }
  // Moves the runner (or the stone) to a point: the sweep crosses every volume on the way.
  void sweep(const char* path, bc::Vec3 to) {
    t.obj(path).setPosition(to);
    // The frame runs the physics step that covers the path from the old position to the new one.
    // Where the object stood before therefore decides what it crosses, and tests first move it
    // beside a volume and then through it.
    frame();
  }
};

// The stone goes first, while all markers are still unused. The runner then takes the same path,
// which proves that the row does react and that the first half did not pass merely because the
// volumes were out of reach.
TEST_F(Markers, OnlyTheRunnerSetsThemOff) {
  load(markerScene());
  startRun();
  MainLine& r = runner();

  // From x = -10 to x = 40 the stone passes all ten volumes, which stand between x = 0 and x = 28.
  sweep("/Stone", {40, 0.5f, 100});
  frames(2);
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 0);
  EXPECT_EQ(GmaeAtribute::stars, 0);
  EXPECT_TRUE(t.obj("/Star").activeSelf());
  EXPECT_EQ(r.CarObjTemp->localEuler(), bc::Vec3(0));
  EXPECT_EQ(r.MainLineSpeed, 10);
  EXPECT_TRUE(r.commonClick);
  // A slide start that has been entered removes itself, so finding it here means the stone did not
  // count as an entry.
  EXPECT_NE(t.world().findByPath("/SlideStart"), nullptr);
  EXPECT_TRUE(r.KeepFoward);
  EXPECT_TRUE(t.obj("/Camera").get<Follow>()->enabled());
  EXPECT_FALSE(r.win);
  EXPECT_TRUE(r.StartAudio->isPlaying());
  EXPECT_EQ(ShowPageManager::lastResult, "running");
  EXPECT_EQ(t.obj("/Door").position(), bc::Vec3(30, 1, 110));

  // The same row under the runner: every marker acts.
  t.obj("/Runner").get<bc::Body>()->useGravity = false;
  // This brings the runner to the left end of the row. The next sweep then crosses the volumes
  // from x = 0 to x = 28 in a single frame, with gravity off so that the height stays at 0.5.
  sweep("/Runner", {-2, 0.5f, 100});
  sweep("/Runner", {40, 0.5f, 100});
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
  EXPECT_EQ(GmaeAtribute::stars, 2);
  EXPECT_FALSE(t.obj("/Star").activeSelf());
  EXPECT_EQ(r.MainLineSpeed, 14);
  EXPECT_FALSE(r.commonClick);
  EXPECT_EQ(t.world().findByPath("/SlideStart"), nullptr);
  // This and ChangeVector below carry the TargetFlg and TargetVector written on the Switch volume.
  EXPECT_FALSE(r.KeepFoward);
  EXPECT_EQ(r.ChangeVector, bc::Vec3(0, 45, 0));
  EXPECT_FALSE(t.obj("/Camera").get<Follow>()->enabled());
  EXPECT_TRUE(r.win);
  EXPECT_FALSE(r.StartAudio->isPlaying());
  EXPECT_EQ(ShowPageManager::lastResult, "success");
  // The tilt needs 0.4 s, or 24 frames of 1/60 s, and it completes even though the run has already
  // been won.
  frames(30);
  EXPECT_NEAR(r.CarObjTemp->localEuler().x, 20, 1e-3);
}

// The run is not started here: passing the volume is enough to set the checkpoint.
TEST_F(Markers, CheckPointIsKeptInTheSharedStateOnly) {
  load(markerScene());
  t.obj("/Runner").get<bc::Body>()->useGravity = false;
  sweep("/Runner", {0, 0.5f, 99});
  sweep("/Runner", {0, 0.5f, 101});
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
  EXPECT_TRUE(t.prefs.all().empty()) << "nothing is saved";
}

TEST_F(Markers, StarsAreCollectedOnceAndCountedOnTheLabel) {
  load(markerScene());
  startRun();
  EXPECT_EQ(starCount().text, "获得星数：0");
  t.obj("/Runner").get<bc::Body>()->useGravity = false;
  sweep("/Runner", {4, 0.5f, 99});
  sweep("/Runner", {4, 0.5f, 101});
  EXPECT_EQ(GmaeAtribute::stars, 1);
  EXPECT_EQ(starCount().text, "获得星数：1");
  // Going back through the same spot would count the star a second time if it were still active.
  sweep("/Runner", {4, 0.5f, 99});
  EXPECT_EQ(GmaeAtribute::stars, 1) << "a collected star is gone";
  sweep("/Runner", {6, 0.5f, 99});
  sweep("/Runner", {6, 0.5f, 101});
  EXPECT_EQ(GmaeAtribute::stars, 2);
  EXPECT_EQ(starCount().text, "获得星数：2");
}

TEST_F(Markers, StarsAndHeartsSpinAboutTheirOwnZ) {
  load(markerScene());
  frames(60);
  // Sixty frames are one second, so the expected angles are the spin rates: 70 degrees per second
  // for a star and 40 for a heart.
  EXPECT_NEAR(t.obj("/Star").localEuler().z, 70, 0.01);
  EXPECT_NEAR(t.obj("/Heart").localEuler().z, 40, 0.01);
}

TEST_F(Markers, SpeedVolumeSetsFourteenWhateverItWas) {
  // One speed below 14, one equal to it and one above show that the volume assigns the speed and
  // does not add to it or only raise it.
  for (float before : {5.0f, 14.0f, 30.0f}) {
    SCOPED_TRACE(before);
    resetSharedState();
    load(markerScene());
    runner().MainLineSpeed = before;
    t.obj("/Runner").get<bc::Body>()->useGravity = false;
    sweep("/Runner", {12, 0.5f, 99});
    sweep("/Runner", {12, 0.5f, 101});
    EXPECT_EQ(runner().MainLineSpeed, 14);
  }
}

TEST_F(Markers, EndTriggerFreezesCameraAndSteeringButNotTheRunner) {
  for (bool door : {true, false}) {
    SCOPED_TRACE(door ? "with a door" : "without a door");
    resetSharedState();
    json scene = markerScene();
    // Index 14 is EndTrigger and component 1 is its marker. Adding an object ahead of it, here or
    // in runnerScene(), shifts the index, and the wrong object would then lose its DoorObj.
    if (!door) scene["objects"][14]["components"][1].erase("DoorObj");
    load(scene);
    startRun();
    MainLine& r = runner();
    bc::Object& trigger = t.obj("/EndTrigger");
    trigger.setPosition(r.object().position());
    frame();
    EXPECT_TRUE(r.win);
    const bc::Vec3 camera = t.obj("/Camera").position();
    const bc::Vec3 at = r.object().position();
    frames(30);
    EXPECT_EQ(t.obj("/Camera").position(), camera);
    // Thirty frames are 0.5 s, which at speed 10 gives 5 units along +z.
    EXPECT_NEAR(r.object().position().z - at.z, 5, 0.01) << "the runner drives on";
    tap();
    EXPECT_FLOAT_EQ(headingOf(r.object()), 0) << "taps no longer turn";
    frames(150);
    const bc::Vec3 doorAt = t.obj("/Door").position();
    // With DoorObj set, the door slides 334.6 along x from 30 to 364.6. Without it the door stays
    // where the scene put it, and the rest of the trigger works the same.
    EXPECT_NEAR(doorAt.x, door ? 364.6f : 30.0f, 1e-3);
    EXPECT_EQ(doorAt.y, 1);
    EXPECT_EQ(doorAt.z, 110);

    // Past the end trigger only the run's end blocks a fail: a fall onto the Wall before the
    // Ending still fails, so the run never goes on without a result.
    t.obj("/Floor").setActive(false);
    // Two seconds are enough for the fall. The runner's win flag has been true since the trigger,
    // so this shows that the flag alone does not decide the result.
    frames(120);
    EXPECT_TRUE(r.over);
    EXPECT_EQ(ShowPageManager::lastResult, "fail");
  }
}

TEST_F(Markers, SuccessPageStopsTheRunnerOnceItHasFadedIn) {
  load(markerScene());
  startRun();
  MainLine& r = runner();
  t.obj("/End").setPosition(r.object().position());
  // The result and the end of the music come in the entry frame itself, while the runner only
  // stops once the page has faded in.
  frame();
  EXPECT_FALSE(r.StartAudio->isPlaying());
  EXPECT_EQ(ShowPageManager::lastResult, "success");
  ASSERT_TRUE(framesUntil([&] { return r.over; }, 30));
  const bc::Vec3 at = r.object().position();
  frames(10);
  EXPECT_EQ(r.object().position().z, at.z);
}

TEST_F(Markers, TiltTurnsTheCarLinearlyInFourTenthsOfASecond) {
  load(markerScene());
  MainLine& r = runner();
  t.obj("/Tilt").setPosition(r.object().position());
  // Twelve frames are 0.2 s, half of the turn, so 10 of the 20 degrees. One frame is worth about
  // 0.83 degrees, so the tolerance of 0.01 also catches a start that is one frame late.
  frames(12);
  EXPECT_NEAR(r.CarObjTemp->localEuler().x, 10, 0.01);
  frames(20);
  EXPECT_NEAR(r.CarObjTemp->localEuler().x, 20, 1e-3);
}

TEST_F(Markers, SwitchVolumeChangesTheTurnRuleFromTheNextTap) {
  load(markerScene());
  startRun();
  MainLine& r = runner();
  t.obj("/Switch").setPosition(r.object().position());
  // The volume has to be entered before the tap, because the rule in force at the tap decides the
  // turn.
  frame();
  tap();
  frame();
  // With TargetVector (0, 45, 0) the turns add up: 0, 45, 90. The normal rule would swing to 90
  // and back to 0.
  EXPECT_NEAR(headingOf(r.object()), 45, 1e-3);
  tap();
  frame();
  EXPECT_NEAR(headingOf(r.object()), 90, 1e-3);
}

TEST_F(Markers, HomeButtonLoadsTheHomeSceneAndKeepsTheSharedState) {
  const auto home = bctest::testScratchDir("track_markers") / "MainPage.json";
  // The home scene has no objects, so nothing in it can change the shared values that are checked
  // below.
  std::ofstream(home) << R"({"objects": []})";
  t.scenes.addScene("MainPage", home);
  load(markerScene());
  GmaeAtribute::stars = 2;
  GmaeAtribute::currentStageCheckPoint = 1;
  t.obj("/Pages").get<ButtonController>()->GoHome();
  frame();
  EXPECT_EQ(t.scenes.activeName(), "MainPage");
  EXPECT_EQ(MainLine::instance, nullptr);
  EXPECT_EQ(GmaeAtribute::stars, 2);
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 1);
}

}  // namespace
}  // namespace runtest
