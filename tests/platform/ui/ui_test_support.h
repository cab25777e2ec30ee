// A headless engine with the UI system and a pointer the test moves frame by frame.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace bctest {

// Hands the next frame the pointer edges, Enter and clicks the test asked for, then clears the
// edges.
class PointerInput : public bc::InputSource {
 public:
  void sample(bc::InputState& s, double) override {
    s.pointer = next.pointer;
    s.pointerPressed = next.pointerPressed;
    s.pointerReleased = next.pointerReleased;
    s.pointerHeld = next.pointerHeld;
    s.clicks = next.clicks;
    s.enterPressed = next.enterPressed;
    next.pointerPressed = next.pointerReleased = next.enterPressed = false;
    next.clicks.clear();
  }
  bc::InputState next;
};

class UiFixture : public ::testing::Test {
 public:
  UiFixture() {
    registerProbe(t.registry);
    bc::installPictureLoader(t.assets);
    t.emptyWorld();
    t.engine->addSystem(&ui);
    t.engine->setInputSource(&pointer);
  }

  bc::World& load(const std::string& json) { return t.load(json); }

  void press(bc::Vec2 at) {
    pointer.next.pointer = at;
    pointer.next.pointerPressed = pointer.next.pointerHeld = true;
    t.frames(1);
  }
  void moveTo(bc::Vec2 at) {
    pointer.next.pointer = at;
    t.frames(1);
  }
  void release(bc::Vec2 at) {
    pointer.next.pointer = at;
    pointer.next.pointerReleased = true;
    pointer.next.pointerHeld = false;
    t.frames(1);
  }
  void tap(bc::Vec2 at) {
    press(at);
    release(at);
  }
  void click(const std::string& path) {
    pointer.next.clicks.push_back(path);
    t.frames(1);
  }

  template <class T>
  T& get(const std::string& path) {
    T* c = t.obj(path).get<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  bc::RectTransform& rect(const std::string& path) { return get<bc::RectTransform>(path); }

  bool logged(const std::string& part) const {
    for (auto& e : t.log.entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }

  // Declared before the engine: it outlives the engine, which tells it when its world goes.
  bc::UiSystem ui;
  PointerInput pointer;
  TestEngine t;
};

}  // namespace bctest
