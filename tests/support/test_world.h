// A headless engine with in-memory services for tests that drive scenes frame by frame, with
// checks that fail the test when a scene does not load.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/headless_services.h"
#include "platform/scene/scene_loader.h"

namespace bctest {

class TestEngine : public beatcar::HeadlessServices {
 public:
  explicit TestEngine(double fps = 60)
      : HeadlessServices({BC_TEST_FIXTURES, BC_ASSET_DIR, BC_GENERATED_DIR}), dt(1.0 / fps) {}

  // Loads scene text; fails the test with the loader's message on error.
  bc::World& load(const std::string& json, const std::string& label = "test.json") {
    bc::SceneLoader loader(registry, services);
    std::string error;
    auto w = loader.loadText(json, label, error);
    EXPECT_TRUE(w) << error;
    if (!w) w = std::make_unique<bc::World>("empty", services, registry);
    startEngine().openWorld(std::move(w), label);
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
    startEngine().openWorld(std::make_unique<bc::World>("empty", services, registry), "empty");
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
};

}  // namespace bctest
