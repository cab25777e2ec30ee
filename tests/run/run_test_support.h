// Shared pieces of the run's scene tests: a player whose presses land on chosen frames, a small
// runner scene built in code, and a fixture that resets the shared state between tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "core/GmaeAtribute.h"
#include "platform/audio/register_audio.h"
#include "run/Follow.h"
#include "run/MainLine.h"
#include "run/TrackQuery.h"
#include "support/test_world.h"

namespace runtest {

using nlohmann::json;

// Input for the next frame: press / release the pointer, or press Space.
class Player : public bc::InputSource {
 public:
  void press() { press_ = true; }
  void release() { release_ = true; }
  void space() { space_ = true; }
  void sample(bc::InputState& s, double) override {
    if (press_) s.pointerHeld = true;
    if (release_) s.pointerHeld = false;
    s.pointerPressed = std::exchange(press_, false);
    s.pointerReleased = std::exchange(release_, false);
    s.spacePressed = std::exchange(space_, false);
  }

 private:
  bool press_ = false, release_ = false, space_ = false;
};

// The shared state of a fresh process.
inline void resetSharedState() {
  beatcar::restoreGameStatics();
}

// A runner on a wide floor, with its music, camera, checkpoint initialiser and a car template
// ("Car": Lights, Body). Wall lies 10 units below the floor. Speed 10, headings +z and +x.
inline json runnerScene(const json& mainLineFields = json::object()) {
  json mainLine = {{"class", "MainLine"},
                   {"StartAudio", "/Music"},
                   {"CarmeraObject", "/Camera"},
                   {"defaultCarObj", "Car"},
                   {"ClickEffect", "Spark"},
                   {"MainLineSpeed", 10},
                   {"checkPoint0Vector", {0, 0.25, 0}},
                   {"InitCarmera0Vector", {0, 4, -6}},
                   {"Block_Foward1", {0, 0, 0}},
                   {"Block_Foward2", {0, 90, 0}}};
  mainLine.update(mainLineFields);
  return {
      {"templates",
       {{{"name", "Car"}, {"children", {{{"name", "Lights"}}, {{"name", "Body"}}}}},
        {{"name", "Spark"}}}},
      {"objects",
       {{{"name", "Init"}, {"components", {{{"class", "MainLineInit"}}}}},
        {{"name", "Music"}, {"components", {{{"class", "AudioSource"}}}}},
        {{"name", "Floor"},
         {"tag", "Floor"},
         {"position", {0, -0.5, 0}},
         {"components", {{{"class", "BoxCollider"}, {"size", {400, 1, 400}}}}}},
        {{"name", "Wall"},
         {"tag", "Wall"},
         {"position", {0, -10, 0}},
         {"components", {{{"class", "BoxCollider"}, {"size", {400, 1, 400}}}}}},
        {{"name", "Runner"},
         {"tag", "MainCar"},
         {"components",
          {{{"class", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}},
           {{"class", "Body"}, {"useGravity", true}},
           mainLine}}},
        {{"name", "Camera"}, {"components", {{{"class", "Follow"}, {"carmeraObj", "/Camera"}}}}}}}};
}

// Appends objects to a scene's object list.
inline json withObjects(json scene, const std::vector<json>& objects) {
  for (const auto& o : objects) scene["objects"].push_back(o);
  return scene;
}

// A trigger volume carrying one behaviour.
inline json volume(const std::string& name, bc::Vec3 at, const json& behaviour,
                   bc::Vec3 size = {2, 2, 0.5f}) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components",
           {{{"class", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"isTrigger", true}},
            behaviour}}};
}

inline std::shared_ptr<const bc::AudioClip> silentClip(double seconds) {
  const auto frames = static_cast<size_t>(seconds * bc::AudioClip::kSampleRate);
  return bc::AudioClip::fromSamples(std::vector<float>(frames, 0.0f), 1);
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSharedState();
    beatcar::registerGameComponents(t.registry);
    bc::installAudioLoader(t.assets);
    t.emptyWorld();
    t.engine->setInputSource(&player);
    // Scenes built here name no clip: their music is `clip`, set before the scene loads.
    t.engine->setBeforeCreate([this](bc::World& w) {
      for (auto* source : findInScene<bc::AudioSource>(w))
        if (!source->clip) source->setClip(clip);
    });
  }
  void TearDown() override { resetSharedState(); }

  bc::World& load(const json& scene) { return t.load(scene.dump()); }
  MainLine& runner() {
    EXPECT_NE(MainLine::instance, nullptr);
    return *MainLine::instance;
  }
  void frame() { t.frames(1); }
  void frames(int n) { t.frames(n); }
  // Runs frames until `done` holds (checked after each frame); false after `limit` frames.
  bool framesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      frame();
      if (done()) return true;
    }
    return false;
  }
  // The first tap: the runner starts.
  void startRun() {
    player.press();
    frame();
    player.release();
    frame();
    ASSERT_TRUE(runner().start);
  }
  void tap() {
    player.press();
    frame();
    player.release();
  }
  int countRoots(const std::string& name) {
    int n = 0;
    for (auto& r : t.world().roots()) n += r->name() == name && !r->destroyed();
    return n;
  }

  std::shared_ptr<const bc::AudioClip> clip = silentClip(30);
  bctest::TestEngine t;
  Player player;
};

// Heading about the vertical axis in [0, 360).
inline float headingOf(const bc::Object& o) {
  return o.euler().y;
}

}  // namespace runtest
