// A headless engine with in-memory services for tests that drive scenes frame by frame.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/platform_components.h"
#include "platform/app/engine.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/run_clock.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

namespace bctest {

class TestEngine {
 public:
  explicit TestEngine(double fps = 60)
      : dt(1.0 / fps), prefs(&log), assets({BC_TEST_FIXTURES, BC_ASSET_DIR, BC_GENERATED_DIR}) {
    log.setEchoToStderr(false);
    beatcar::registerPlatformComponents(registry);
    services.log = &log;
    services.prefs = &prefs;
    services.clock = &clock;
    services.input = &input;
    services.scenes = &scenes;
    services.assets = &assets;
    services.mixer = &mixer;
    services.runClock = &runClock;
    clock.setStart(*bc::parseDateTime("2026-01-01T12:00:00"));
  }

  // Loads scene text; fails the test with the loader's message on error.
  bc::World& load(const std::string& json, const std::string& label = "test.json") {
    bc::SceneLoader loader(registry, services);
    std::string error;
    auto w = loader.loadText(json, label, error);
    EXPECT_TRUE(w) << error;
    if (!w) w = std::make_unique<bc::World>("empty", services, registry);
    ensureEngine();
    engine->openWorld(std::move(w), label);
    return *engine->world();
  }
  std::string loadError(const std::string& json, const std::string& label = "test.json") {
    bc::SceneLoader loader(registry, services);
    std::string error;
    auto w = loader.loadText(json, label, error);
    EXPECT_FALSE(w) << "the scene loaded although it should not";
    return error;
  }
  bc::World& emptyWorld() {
    ensureEngine();
    engine->openWorld(std::make_unique<bc::World>("empty", services, registry), "empty");
    return *engine->world();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  bc::World& world() { return *engine->world(); }
  bc::Object& obj(const std::string& path) {
    bc::Object* o = world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  double dt;
  bc::Log log;
  bc::MemoryPrefs prefs;
  bc::Clock clock;
  bc::InputState input;
  bc::SceneManager scenes;
  bc::Assets assets;
  bc::ComponentRegistry registry;
  bc::Services services;
  bc::Mixer mixer;
  bc::RunClock runClock{&mixer};
  // The simulated device consumes samples by the frame time, like a headless run.
  std::unique_ptr<bc::AudioDevice> audio = bc::makeSimulatedAudioDevice(mixer);
  std::unique_ptr<bc::Engine> engine;

 private:
  void ensureEngine() {
    if (!engine) {
      engine = std::make_unique<bc::Engine>(services, registry, scenes, input);
      engine->setAudioPump([this](double d) { audio->pump(d); });
    }
  }
};

}  // namespace bctest
