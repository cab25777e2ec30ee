// The runner's creation: the car copy, the checkpoint's place, music cue, heading and camera, the
// checkpoint initialiser, and the run's report keys.
#include "run/MainLineInit.h"
#include "run/RunReport.h"
#include "run_test_support.h"

namespace runtest {
namespace {

// Three checkpoints with distinct values; Block_Foward3 (0, 270, 0).
json checkpointFields() {
  // BaseSpanTime is added to every checkpoint's time, so the cues expected below start from 2.5,
  // 10.5 and 20.5 before the player's offset counts.
  return {{"BaseSpanTime", 0.5},
          {"checkPoint0Time", 2},
          {"checkPoint0Vector", {0, 0.25, 0}},
          {"InitCarmera0Vector", {0, 4, -6}},
          {"InitCarmera0Roation", {0, 0, 0}},
          {"checkPoint0TargetInit", true},
          {"checktPoint0SmoothTime", 0.3},
          {"checkPoint1Time", 10},
          {"checkPoint1Vector", {0, 0.25, 50}},
          {"InitCarmera1Vector", {0, 5, -7}},
          {"InitCarmera1Roation", {10, 0, 0}},
          {"checkPoint1TargetInit", false},
          {"checktPoint1SmoothTime", 0.4},
          {"checkPoint2Time", 20},
          {"checkPoint2Vector", {30, 0.25, 80}},
          {"InitCarmera2Vector", {-6, 4, 0}},
          {"InitCarmera2Roation", {0, 90, 0}},
          {"checkPoint2TargetInit", true},
          {"checktPoint2SmoothTime", 0.6},
          {"Block_Foward3", {0, 270, 0}}};
}

struct PlaceCase {
  const char* name;
  int checkPoint;
  int gameTimeSpan;  // milliseconds
  // Matters where the checkpoint's TargetInit is false: at checkpoint 1, 0 gives the second
  // heading (90) and 1 the third (270). Checkpoints 0 and 2 have it true and expect the first
  // heading, 0.
  int moveTarget;
  // Seconds into the music: checkpoint time plus BaseSpanTime plus the offset, as in 10 + 0.5 +
  // 0.3 = 10.8.
  float cue;
  bc::Vec3 position;
  float heading;
  bc::Vec3 cameraOffset, cameraTurn;
  float smoothTime;
};

using RunnerStart = RunTest;

TEST_F(RunnerStart, StandsAtTheCheckpointWithMusicCameraAndHeading) {
  // The runner's own place in the scene, unlike any checkpoint's, so the last row can show that an
  // unknown checkpoint leaves it where it stood.
  const bc::Vec3 scenePlace{5, 0.25f, 5};
  const PlaceCase cases[] = {
      {"stage start", 0, 0, 0, 2.5f, {0, 0.25f, 0}, 0, {0, 4, -6}, {0, 0, 0}, 0.3f},
      {"checkpoint 1, offset later",
       1,
       300,
       0,
       10.8f,
       {0, 0.25f, 50},
       90,
       {0, 5, -7},
       {10, 0, 0},
       0.4f},
      {"checkpoint 1, offset earlier, third heading",
       1,
       -300,
       1,
       10.2f,
       {0, 0.25f, 50},
       270,
       {0, 5, -7},
       {10, 0, 0},
       0.4f},
      {"checkpoint 2", 2, 0, 0, 20.5f, {30, 0.25f, 80}, 0, {-6, 4, 0}, {0, 90, 0}, 0.6f},
      {"no such checkpoint", 7, 0, 0, 0, scenePlace, 0, {0, 0, 0}, {0, 0, 0}, 0.5f},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each row resets the statics itself. The checkpoint
    // is set after the reset and before the load, because the runner takes its place while the
    // scene is created.
    resetSharedState();
    GmaeAtribute::currentStageCheckPoint = c.checkPoint;
    t.prefs.setInt("GameTimeSpan", c.gameTimeSpan);
    json fields = checkpointFields();
    fields["moveTarget"] = c.moveTarget;
    json scene = runnerScene(fields);
    // Indexes follow the object order in runnerScene: 4 is Runner and 5 is Camera. Inserting an
    // object before them there would move these edits to the wrong one.
    scene["objects"][4]["position"] = {scenePlace.x, scenePlace.y, scenePlace.z};
    scene["objects"][5]["rotation"] = {15, 0, 0};
    load(scene);
    MainLine& r = runner();
    EXPECT_NEAR(r.StartAudio->time(), c.cue, 1e-4);
    EXPECT_FALSE(r.StartAudio->isPlaying());
    EXPECT_EQ(r.object().position(), c.position);
    EXPECT_NEAR(headingOf(r.object()), c.heading, 1e-3);
    EXPECT_EQ(r.InitCarmeraVector, c.cameraOffset);
    EXPECT_EQ(Follow::smoothTime, c.smoothTime);
    EXPECT_EQ(Follow::instance->Vector, c.cameraOffset);
    bc::Object& camera = t.obj("/Camera");
    EXPECT_NEAR(glm::distance(camera.position(), c.position + c.cameraOffset), 0, 1e-4);
    // Turned from its scene orientation about its own axes, not set to the turn.
    const bc::Quat expected = bc::eulerToQuat({15, 0, 0}) * bc::eulerToQuat(c.cameraTurn);
    // A quaternion and its negative are the same rotation, hence the absolute value. At checkpoint
    // 1 the scene's 15 degrees and the turn's 10, both about x, must add up to 25.
    EXPECT_NEAR(std::abs(glm::dot(camera.rotation(), expected)), 1, 1e-5);
  }
}

// Every stage's first checkpoint is at 0 s: an earlier offset must still be heard from the start.
TEST_F(RunnerStart, NegativeOffsetAtTheStageStartDelaysTheMusic) {
  t.prefs.setInt("GameTimeSpan", -300);
  load(runnerScene({{"checkPoint0Time", 0}}));
  EXPECT_NEAR(runner().StartAudio->time(), -0.3, 1e-6) << "the run's clock reads the cue";
  player.press();
  frame();
  player.release();
  // At 60 frames a second this carries the clock from -0.3 through zero to 1.7, so the delay is
  // counted as part of the run's time.
  frames(120);  // 2 s after the first tap
  ASSERT_TRUE(runner().start);
  EXPECT_NEAR(runner().StartAudio->time(), 1.7, 1e-3);
}

TEST_F(RunnerStart, CopiesTheChosenCarOrElseTheDefaultOne) {
  // The chosen car comes from another scene that is gone by the time the stage opens.
  load({{"templates",
         {{{"name", "ChosenCar"},
           {"children", {{{"name", "ChosenLights"}}, {{"name", "ChosenBody"}}}}}}}});
  GmaeAtribute::currentCarObj = t.world().templates().find("ChosenCar");

  // The chosen car has to come first: the second pass clears the shared pointer, and nothing in
  // the loop sets it again.
  for (bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen car" : "default car");
    if (!chosen) GmaeAtribute::currentCarObj = nullptr;
    // Tied to the same flag so that two passes cover both positions of the light switch as well as
    // both cars.
    GmaeAtribute::isLightFlg = chosen;
    load(runnerScene());
    MainLine& r = runner();
    ASSERT_NE(r.CarObjTemp, nullptr);
    EXPECT_EQ(r.CarObjTemp->name(), chosen ? "ChosenCar" : "Car");
    EXPECT_EQ(r.CarObjTemp->parent(), &r.object());
    EXPECT_EQ(r.CarObjTemp->localPosition(), bc::Vec3(0));
    // The two cars name their children differently, so what a car template must keep is the order:
    // lights first, body second.
    EXPECT_EQ(r.lightObj, r.CarObjTemp->child(0));
    EXPECT_EQ(r.MainBody, r.CarObjTemp->child(1));
    EXPECT_EQ(r.lightObj->activeSelf(), chosen) << "lights follow the shared light switch";
    r.LightObjSwitch(!chosen);
    EXPECT_EQ(r.lightObj->activeSelf(), !chosen);
  }
}

struct InitCase {
  int checkPoint;
  int stageFlg;
  bool obj1Active, obj2Active;
  bc::Vec3 obj2At;
};

TEST_F(RunnerStart, CheckpointInitialiserClearsTheWayPastTheStart) {
  const bc::Vec3 authored{1, 2, 3}, stage6{449.3f, 7, 914.6f};
  // With stageFlg -1, checkpoint 1 hides obj1 and checkpoint 2 hides obj2. With 6, checkpoint 2
  // hides obj1 instead and moves obj2 to the stage6 place, while checkpoints 0 and 1 change
  // nothing.
  const InitCase cases[] = {
      {0, -1, true, true, authored}, {1, -1, false, true, authored}, {2, -1, true, false, authored},
      {2, 6, false, true, stage6},   {1, 6, true, true, authored},   {0, 6, true, true, authored},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "checkpoint " << c.checkPoint << ", stageFlg " << c.stageFlg);
    resetSharedState();
    GmaeAtribute::currentStageCheckPoint = c.checkPoint;
    json scene = runnerScene();
    // Object 0 is Init, whose single component is the initialiser; update merges the references
    // into it and keeps its class.
    scene["objects"][0]["components"][0].update(
        {{"obj1", "/Obj1"}, {"obj2", "/Obj2"}, {"stageFlg", c.stageFlg}});
    // Obj2's position repeats the authored value above; the two must change together.
    load(withObjects(scene, {{{"name", "Obj1"}}, {{"name", "Obj2"}, {"position", {1, 2, 3}}}}));
    EXPECT_EQ(t.obj("/Obj1").activeSelf(), c.obj1Active);
    EXPECT_EQ(t.obj("/Obj2").activeSelf(), c.obj2Active);
    EXPECT_NEAR(glm::distance(t.obj("/Obj2").position(), c.obj2At), 0, 1e-3);
  }
}

TEST_F(RunnerStart, ReportCarriesTheMusicClockAndTheStageStars) {
  // SetUp has loaded an empty world, so no runner exists yet and the report must stay without run
  // keys.
  nlohmann::json none;
  addRunReport(none);
  EXPECT_FALSE(none.contains("music_position")) << "no runner, no run keys";
  EXPECT_FALSE(none.contains("stars_in_scene"));

  // Has to be set before the load, since the clip is handed to the audio source while the scene is
  // created. 40 differs from the fixture's 30, so the length reported must come from this clip.
  clip = silentClip(40);
  json star = {{"class", "StarController"}};
  load(withObjects(runnerScene({{"checkPoint0Time", 3}}),
                   {volume("Star1", {0, 0.5f, 50}, star),
                    volume("Star2", {0, 0.5f, 60}, star),
                    {{"name", "Hidden"},
                     {"active", false},
                     {"children", {volume("Star3", {0, 0.5f, 70}, star)}}}}));
  nlohmann::json report;
  addRunReport(report);
  EXPECT_NEAR(report["music_position"].get<double>(), 3, 1e-6);
  EXPECT_NEAR(report["clip_length"].get<double>(), 40, 1e-6);
  // Star3 sits under an inactive parent and still counts.
  EXPECT_EQ(report["stars_in_scene"], 3);
}

// Stopping the music rewinds it: the report keeps where it stood when the run ended.
TEST_F(RunnerStart, ReportKeepsTheMusicPositionWhereTheRunEnded) {
  for (const bool success : {false, true}) {
    SCOPED_TRACE(success ? "success" : "fail");
    resetSharedState();
    const json ending = {{"class", "Ending"}, {"StartAudio", "/Music"}};
    // At speed 10 the run covers about 10 units in the 60 frames below, far short of 300, so the
    // ending cannot fire by itself.
    load(withObjects(runnerScene(), {volume("End", {0, 0.5f, 300}, ending)}));
    startRun();
    frames(60);
    MainLine& r = runner();
    nlohmann::json running;
    addRunReport(running);
    EXPECT_NEAR(running["music_position"].get<double>(), r.StartAudio->time(), 1e-9);
    const double at = r.StartAudio->time();
    // The music must be well past its start, or a rewound position could pass for the kept one.
    ASSERT_GT(at, 0.9);
    if (success) {
      // Brings the ending's trigger onto the runner, so the run succeeds within the next frames
      // instead of after a long drive.
      t.obj("/End").setPosition(r.object().position());
    } else {
      r.gameoverAni();
    }
    frames(10);
    ASSERT_FALSE(r.StartAudio->isPlaying());
    nlohmann::json ended;
    addRunReport(ended);
    // The tolerance allows about one frame (1/60 s, 0.017) between reading the clock and the end
    // of the run. A position that ran on through all 10 frames would be off by 0.17 and fail.
    EXPECT_NEAR(ended["music_position"].get<double>(), at, 0.02);
  }
}

}  // namespace
}  // namespace runtest
