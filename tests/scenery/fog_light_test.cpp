// Fog and light transitions: the fog controller's checkpoint rule and stepped ramp, the fog
// colour transfer, and the light switches that hand the car light over.
#include <memory>
#include <string>
#include <vector>

#include "core/GmaeAtribute.h"
#include "run/MainLine.h"
#include "scenery/FogController.h"
#include "scenery_test_support.h"

namespace {

using scenerytest::near;
using scenerytest::volume;

constexpr const char* kCarLight = R"({"name": "CarLight", "position": [0, 0, 300]})";

// The ramp value the fog controller receives on its k-th update: default ease over the ramp time.
float fogRamp(float from, int k, double dt, float time) {
  return from + (0.03f - from) * bc::ease(bc::Ease::OutExpo, static_cast<float>(k * dt) / time);
}

struct FogTest : scenerytest::SceneryTest {
  // 1/64 s frames add up exactly, so the ramps' update counts are exact.
  FogTest() : SceneryTest(64) {}
  ~FogTest() override { GmaeAtribute::currentStageCheckPoint = 0; }

  bc::SceneLook& look() { return t.world().look(); }
  std::string fogVolume() { return volume("Fog", R"({"class": "FogController"})"); }
};

TEST_F(FogTest, AtTheStageStartFogWaitsAtZeroThenStepsEveryTwentiethUpdate) {
  GmaeAtribute::currentStageCheckPoint = 0;
  load(fogVolume());
  EXPECT_TRUE(look().fog);
  EXPECT_EQ(look().fogDensity, 0.0f);
  t.frames(128);
  EXPECT_EQ(look().fogDensity, 0.0f) << "nothing ramps before something enters";

  enter("/Stone", "/Fog");  // any collider; the entry frame is update 1
  for (int k = 2; k <= 100; ++k) {
    t.frames(1);
    const int written = k / 20 * 20;
    const float expected = written ? fogRamp(0.0005f, written, t.dt, 54) : 0.0f;
    ASSERT_NEAR(look().fogDensity, expected, 1e-9f) << "update " << k;
  }

  // 54 s are 3456 updates; the last multiple of 20 is 3440, so the ramp ends short of 0.03.
  t.frames(3456 - 100 + 64);
  const float last = fogRamp(0.0005f, 3440, t.dt, 54);
  EXPECT_NEAR(look().fogDensity, last, 1e-9f);
  EXPECT_LT(look().fogDensity, 0.03f);

  // A second entry ramps again from the start value; the counter goes on from 3456, so the
  // first write is on the ramp's 4th update (count 3460), then every 20th.
  leave("/Stone");
  stepIn("/Stone", "/Fog");
  t.frames(2);
  EXPECT_NEAR(look().fogDensity, last, 1e-9f);
  t.frames(1);
  EXPECT_NEAR(look().fogDensity, fogRamp(0.0005f, 4, t.dt, 54), 1e-9f);
  t.frames(19);
  EXPECT_NEAR(look().fogDensity, fogRamp(0.0005f, 4, t.dt, 54), 1e-9f);
  t.frames(1);
  EXPECT_NEAR(look().fogDensity, fogRamp(0.0005f, 24, t.dt, 54), 1e-9f);
}

TEST_F(FogTest, PastACheckpointTheRampStartsAtCreation) {
  for (int checkpoint : {1, 2}) {
    SCOPED_TRACE(checkpoint);
    GmaeAtribute::currentStageCheckPoint = checkpoint;
    load(fogVolume());
    EXPECT_TRUE(look().fog);
    t.frames(19);
    EXPECT_EQ(look().fogDensity, 0.0f) << "the density waits for the ramp's 20th update";
    t.frames(1);
    EXPECT_NEAR(look().fogDensity, fogRamp(0.015f, 20, t.dt, 30), 1e-9f);
    t.frames(30 * 64);
    EXPECT_NEAR(look().fogDensity, 0.03f, 1e-9f) << "1920 updates end on a multiple of 20";
  }
}

TEST_F(FogTest, InstanceSlotHoldsTheSceneFogControllerWhileItLives) {
  load(fogVolume());
  bc::Object& fog = t.obj("/Fog");
  EXPECT_EQ(FogController::instance, fog.get<FogController>());
  t.emptyWorld();
  EXPECT_EQ(FogController::instance, nullptr) << "a slot left pointing at a freed script";
}

using FogTransferTest = scenerytest::SceneryTest;

TEST_F(FogTransferTest, ColourAndDensityAreWrittenOnEverySecondUpdateAndEndExactly) {
  load(volume("T", R"({"class": "FogTransferManager", "startColor": [0.2, 0.4, 0.6, 1],
                       "endColor": [0.9, 0.1, 0.3, 0.5], "changeTime": 4})"));
  bc::SceneLook& look = t.world().look();
  const bc::Color authored = look.fogColor;
  const float authoredDensity = look.fogDensity;
  enter("/Stone", "/T");
  t.frames(10);
  EXPECT_EQ(look.fogColor, authored) << "the runner only";
  EXPECT_EQ(look.fogDensity, authoredDensity);

  enter("/Runner", "/T");  // update 1: odd, nothing written
  EXPECT_EQ(look.fogColor, authored);
  const bc::Color a{0.2f, 0.4f, 0.6f, 1}, b{0.9f, 0.1f, 0.3f, 0.5f};
  for (int k = 2; k <= 12; ++k) {
    t.frames(1);
    const int written = k / 2 * 2;
    const float f = bc::ease(bc::Ease::OutExpo, static_cast<float>(written * t.dt / 4));
    const bc::Color expected = a + (b - a) * f;
    for (int c = 0; c < 4; ++c) ASSERT_NEAR(look.fogColor[c], expected[c], 1e-6f) << "update " << k;
    ASSERT_NEAR(look.fogDensity, f / 400 + 0.005f, 1e-7f) << "update " << k;
  }
  t.frames(framesFor(4));
  EXPECT_EQ(look.fogColor, b);
  EXPECT_LE(look.fogDensity, 0.0075f);
  EXPECT_GT(look.fogDensity, 0.0074f);
}

struct LightTest : scenerytest::SceneryTest {
  // The runner's car light, reached the way the scripts reach it.
  void runnerWithCarLight(bool on) {
    runner = std::make_unique<MainLine>();
    runner->lightObj = &t.obj("/CarLight");
    runner->lightObj->setActive(on);
    MainLine::instance = runner.get();
  }
  std::unique_ptr<MainLine> runner;
};

TEST_F(LightTest, EndOfStageDimsTheLightThenSwitchesFogOffAndTheCarLightOn) {
  load(volume("E", R"({"class": "Stage3EndEnvirTrigger", "mainLight": "/Sun"})") + "," + kCarLight);
  runnerWithCarLight(false);
  bc::SceneLook& look = t.world().look();
  look.fog = true;
  bc::Light& sun = *t.obj("/Sun").get<bc::Light>();

  enter("/Runner", "/E");
  untilAfterEntry(1);
  EXPECT_NEAR(sun.intensity, 1 - 0.8f * bc::ease(bc::Ease::OutExpo, 1.0f / 18), 1e-4f);
  t.frames(framesFor(16.9));
  EXPECT_TRUE(look.fog);
  EXPECT_FALSE(t.obj("/CarLight").activeSelf());
  t.frames(framesFor(0.2));
  EXPECT_FLOAT_EQ(sun.intensity, 0.2f);
  EXPECT_FALSE(look.fog);
  EXPECT_TRUE(t.obj("/CarLight").activeSelf()) << "whatever the player's light setting";
}

TEST_F(LightTest, LightSwitchInBothSettings) {
  // IsLight set: the car light gives way to the scene light at once, nothing follows.
  load(
      volume("S", R"({"class": "Stage4SwitchLightManager", "DisObj": "/A", "MainLight": "/Sun"})") +
      "," + kCarLight);
  runnerWithCarLight(true);
  t.world().look().fog = false;
  t.obj("/Sun").setActive(false);
  enter("/Runner", "/S");
  EXPECT_FALSE(t.obj("/CarLight").activeSelf());
  EXPECT_FALSE(t.obj("/A").activeSelf());
  EXPECT_TRUE(t.world().look().fog);
  EXPECT_TRUE(t.obj("/Sun").activeSelf());
  t.frames(framesFor(2));
  EXPECT_EQ(t.obj("/Sun").get<bc::Light>()->intensity, 1.0f);
  EXPECT_FALSE(t.obj("/CarLight").activeSelf());

  // IsLight clear: fog off and DisObj gone at once, the light fades out over 1.5 s, then its
  // object hides and the car light comes back.
  load(volume("S", R"({"class": "Stage4SwitchLightManager", "DisObj": "/A", "MainLight": "/Sun",
                       "IsLight": false})") +
       "," + kCarLight);
  runnerWithCarLight(false);
  t.world().look().fog = true;
  bc::Light& sun = *t.obj("/Sun").get<bc::Light>();
  enter("/Runner", "/S");
  EXPECT_FALSE(t.obj("/A").activeSelf());
  EXPECT_FALSE(t.world().look().fog);
  untilAfterEntry(0.5);
  EXPECT_NEAR(sun.intensity, 1 - bc::ease(bc::Ease::OutExpo, 0.5f / 1.5f), 1e-4f);
  EXPECT_TRUE(t.obj("/Sun").activeSelf());
  EXPECT_FALSE(t.obj("/CarLight").activeSelf());
  t.frames(framesFor(1) + 1);
  EXPECT_EQ(sun.intensity, 0.0f);
  EXPECT_FALSE(t.obj("/Sun").activeSelf());
  EXPECT_TRUE(t.obj("/CarLight").activeSelf());
}

TEST_F(LightTest, FinalEffectAddsACopyPerEntryAndLightsTheScene) {
  load(volume("F", R"({"class": "Stage4FianlFXManager", "EffectObj": "Spark",
                       "positionVector": [4, 5, 6], "MainLight": "/Sun", "lightColor": [1, 0.5, 0, 1]})"),
       R"({"name": "Spark", "children": [{"name": "Glow", "position": [0, 1, 0]}]})");
  bc::Object& sunObj = t.obj("/Sun");
  sunObj.setActive(false);
  sunObj.get<bc::Light>()->intensity = 0.3f;
  auto copies = [&] {
    std::vector<bc::Object*> out;
    for (auto& r : t.world().roots())
      if (r->name() == "Spark" && !r->destroyed()) out.push_back(r.get());
    return out;
  };
  ASSERT_TRUE(copies().empty());
  for (size_t entry = 1; entry <= 2; ++entry) {
    enter("/Runner", "/F");
    ASSERT_EQ(copies().size(), entry);
    for (bc::Object* c : copies()) {
      EXPECT_TRUE(near(c->position(), {4, 5, 6}));
      EXPECT_TRUE(near(c->find("Glow")->position(), {4, 6, 6}));
    }
    EXPECT_TRUE(sunObj.activeSelf());
    EXPECT_EQ(sunObj.get<bc::Light>()->color, bc::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(sunObj.get<bc::Light>()->intensity, 1.0f);
    leave("/Runner");
  }
  t.frames(3);
  EXPECT_EQ(copies().size(), 2u) << "the copies stay";
  EXPECT_EQ(t.world().routines().count(), 0u);
}

}  // namespace
