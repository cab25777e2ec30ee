// The home page's scene tests: the headless game engine with the UI system, pictures, scripted
// ads and a settable clock, opening the home_shell.json fixture (every part of the home page
// shell, four cars, a one-card carousel whose stage is home_stage.json) or a shipped scene.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home/MainPageController.h"
#include "platform/audio/register_audio.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/game_engine.h"

namespace hometest {

using nlohmann::json;

// Hands the next frame a back-key press and the clicks the test asked for.
class FrameInput : public bc::InputSource {
 public:
  void sample(bc::InputState& s, double) override {
    s.escapePressed = escape;
    s.clicks = std::move(clicks);
    escape = false;
    clicks.clear();
  }
  bool escape = false;
  std::vector<std::string> clicks;
};

class HomeTest : public ::testing::Test {
 protected:
  HomeTest() {
    bc::installPictureLoader(g.t.assets);
    bc::installAudioLoader(g.t.assets);
    g.t.scenes.addScene("Loading", BC_ASSET_DIR "/scenes/Loading.json");
    g.t.scenes.addScene("HomeTestStage", BC_HOME_TEST_DIR "/home_stage.json");
    g.t.emptyWorld();
    g.t.engine->addSystem(&ui);
    g.t.engine->setInputSource(&input);
  }

  static json fixture() {
    std::ifstream in(BC_HOME_TEST_DIR "/home_shell.json");
    return json::parse(in);
  }
  static json& controller(json& scene) {
    for (auto& o : scene["objects"])
      if (o["name"] == "Home")
        for (auto& c : o["components"])
          if (c["class"] == "MainPageController") return c;
    throw std::runtime_error("no MainPageController in the fixture");
  }

  // Opens a home scene as the scene "MainPage", the main camera seeing width / height = aspect.
  bc::World& openHome(const json& scene = fixture(), float aspect = 9.0f / 16.0f) {
    bc::SceneLoader loader(g.t.registry, g.t.services);
    std::string error;
    auto world = loader.loadText(scene.dump(), "home_shell.json", error);
    EXPECT_TRUE(world) << error;
    if (!world) world = std::make_unique<bc::World>("empty", g.t.services, g.t.registry);
    if (bc::Object* cam = world->findByPath("/Main Camera"))
      if (auto* camera = cam->get<bc::Camera>()) camera->aspect = aspect;
    g.t.engine->openWorld(std::move(world), "MainPage");
    home = MainPageController::instance;
    return g.t.world();
  }
  // The clock reads `when` now (the clock adds the time already run to its start).
  void setDate(const std::string& when) {
    const auto run = static_cast<int64_t>(g.t.clock.secondsSinceStart());
    g.t.clock.setStart(bc::fromEpochSeconds(bc::toEpochSeconds(*bc::parseDateTime(when)) - run));
  }

  void frames(int n) { g.frames(n); }
  void seconds(double s) { g.frames(static_cast<int>(s / g.t.dt + 0.5)); }
  void pressBack() {
    input.escape = true;
    frames(1);
  }
  void click(const std::string& path) {
    input.clicks.push_back(path);
    frames(1);
  }

  bool shown(const std::string& path) { return g.obj(path).activeInHierarchy(); }
  bool active(const std::string& path) { return g.obj(path).activeSelf(); }
  std::string text(const std::string& path) { return g.text(path); }
  std::string sprite(const std::string& path) {
    const auto& picture = g.get<bc::UiImage>(path).sprite;
    return picture ? picture->name : "";
  }
  int pref(const std::string& key) { return g.prefs().getInt(key, 0); }
  void setPref(const std::string& key, int value) { g.prefs().setInt(key, value); }
  bool logged(const std::string& part) const {
    for (const auto& e : g.t.log.entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }

  // The confirm and video dialogs of the fixture.
  std::string hintTitle() { return text("/Canvas/HintPage/Panel/Title"); }
  std::string hintButton() { return text("/Canvas/HintPage/Panel/Button"); }
  bool hintShown() { return active("/Canvas/HintPage"); }
  bool videoShown() { return active("/Canvas/VideoPage"); }
  std::string videoInfo() { return text("/Canvas/VideoPage/Panel/Info"); }

  // The ui system outlives the engine, which tells it when its world goes.
  bc::UiSystem ui;
  FrameInput input;
  bctest::GameEngine g;
  MainPageController* home = nullptr;
};

}  // namespace hometest
