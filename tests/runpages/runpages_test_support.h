// The run-pages fixture stage with its page controller, runner and confirm dialog at hand.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "run/MainLine.h"
#include "support/game_engine.h"

namespace bctest {

inline std::shared_ptr<const bc::Picture> picture(const std::string& name) {
  return bc::Picture::make(bc::Image{}, name);
}

// Presses the pointer on the frames listed (1 = the next frame run).
class Taps : public bc::InputSource {
 public:
  void tapAt(int frame) { at_.push_back(frame); }
  void sample(bc::InputState& s, double) override {
    ++frame_;
    for (int f : at_)
      if (f == frame_) s.pointerPressed = true;
  }

 private:
  std::vector<int> at_;
  int frame_ = 0;
};

struct RunPagesTest : ::testing::Test {
  GameEngine g;
  ShowPageManager* pages = nullptr;

  void openStage() {
    g.open("RunPagesStage");
    pages = ShowPageManager::instance;
    ASSERT_NE(pages, nullptr);
  }
  MainLine& runner() { return *MainLine::instance; }
  bool shown(const std::string& path) { return g.obj(path).activeSelf(); }
  std::string dialogTitle() { return g.text("/Canvas/HintPage/Panel/Title"); }
  bool dialogShown() { return shown("/Canvas/HintPage"); }
  // True when the frames run made the scene manager build a fresh stage scene.
  bool reloadedAfter(int frames) {
    const bc::World* before = &g.t.world();
    g.frames(frames);
    return &g.t.world() != before;
  }
};

}  // namespace bctest
