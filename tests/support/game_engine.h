// A headless engine with every game class registered, the run-pages fixture scenes by name, a
// scripted ads service, and the game's static state back at its process-start values.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "app/game_components.h"
#include "core/AwardLists.h"
#include "core/GmaeAtribute.h"
#include "dialogs/HintManager.h"
#include "home/AdsManager.h"
#include "home/MainPageController.h"
#include "home/VideoManager.h"
#include "platform/ads/scripted_ads.h"
#include "platform/ui/widgets.h"
#include "runpages/ShowPageManager.h"
#include "select/ScrollRectHelper.h"
#include "support/test_world.h"

namespace bctest {

// Process-start values of the game's statics, for tests that run in one process.
inline void resetGameStatics() {
  beatcar::restoreGameStatics();
}

inline std::string fixtureText(const std::string& relative) {
  std::ifstream in(std::string(BC_TEST_FIXTURES) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GameEngine {
  TestEngine t;
  bc::ScriptedAds ads;

  GameEngine() {
    resetGameStatics();
    beatcar::registerGameComponents(t.registry);
    t.services.ads = &ads;
    const std::string dir = std::string(BC_TEST_FIXTURES) + "/runpages/";
    t.scenes.addScene("MainPage", dir + "home.json");
    t.scenes.addScene("RunPagesStage", dir + "stage.json");
  }
  ~GameEngine() { resetGameStatics(); }

  // Opens a fixture scene by its name; later loads and reloads go through the scene manager.
  bc::World& open(const std::string& name) {
    const std::string file = name == "MainPage" ? "runpages/home.json" : "runpages/stage.json";
    return t.load(fixtureText(file), name);
  }
  void frames(int n) { t.frames(n); }
  bc::Object& obj(const std::string& path) { return t.obj(path); }
  template <class C>
  C& get(const std::string& path) {
    C* c = obj(path).get<C>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  std::string text(const std::string& path) { return get<bc::Text>(path).text; }
  bc::Prefs& prefs() { return t.prefs; }
};

}  // namespace bctest
