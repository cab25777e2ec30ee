// A real window and renderer for drawing tests (run under Xvfb with Mesa's software GL), a
// headless-style engine that draws each frame, and pixel helpers.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/render/render_components.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/window/keep_gl_driver.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace bctest {

struct Rgb {
  int r, g, b;
};

inline Rgb pixel(const bc::Image& img, int x, int y) {
  x = std::clamp(x, 0, img.width - 1);
  y = std::clamp(y, 0, img.height - 1);
  const uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * img.width + x) * 4;
  return {p[0], p[1], p[2]};
}

inline Rgb toRgb(bc::Color c) {
  const auto b = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {b(c.r), b(c.g), b(c.b)};
}

inline ::testing::AssertionResult near(Rgb got, Rgb want, int tol) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ") within " << tol;
}

// One window for the whole suite: opening a GL context is the slow part.
class GlTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 180, kHeight = 320;

  // No assertion here: a failure in the suite's set-up would only mark its tests skipped.
  static void SetUpTestSuite() {
    window_ =
        bc::Window::open({.title = "render test", .width = kWidth, .height = kHeight}, error_);
    if (window_) renderer_ = bc::Renderer::create(&log_, error_);
  }
  static void TearDownTestSuite() {
    keepGlDriverLoaded();
    renderer_.reset();
    window_.reset();
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(renderer_) << error_;
    const auto size = window_->drawableSize();
    width = size.x;
    height = size.y;
    renderer_->setDrawableSize(width, height);
    renderer_->setUiDrawList(nullptr);
    engine = std::make_unique<TestEngine>();
  }
  void TearDown() override { engine.reset(); }

  // Loads a scene that draws through the renderer every frame; with `withUi` the UI system lays
  // it out and hands its draw list to the renderer, as the windowed game does.
  bc::World& load(const std::string& json, bool withUi = false) {
    bc::World& w = engine->load(json);
    if (withUi) {
      ui.setWindowSize(width, height);
      ui.setDrawing(true);
      engine->engine->addSystem(&ui);
      ui.worldChanged(&w);
      renderer_->setUiDrawList(&ui.drawList());
    }
    engine->engine->addSystem(renderer_.get());
    renderer_->worldChanged(&w);
    return w;
  }
  // Runs frames and returns the last one drawn.
  bc::Image draw(int frames = 1) {
    engine->frames(frames);
    return renderer_->readFrame();
  }
  bc::Renderer& renderer() { return *renderer_; }
  // What the renderer logged in this suite so far.
  static const bc::Log& rendererLog() { return log_; }

  // Where a world point lands in the image (pixels, top row 0).
  glm::ivec2 toPixel(const bc::Camera& cam, bc::Vec3 world) const {
    const bc::Vec4 clip = cam.projectionMatrix() * cam.viewMatrix() * bc::Vec4(world, 1);
    const bc::Vec3 ndc = bc::Vec3(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * width),
            static_cast<int>((0.5f - ndc.y * 0.5f) * height)};
  }

  // Before the engine: the engine tells its systems when its world goes, so they must outlive it.
  bc::UiSystem ui;
  std::unique_ptr<TestEngine> engine;
  int width = 0, height = 0;

 private:
  static inline bc::Log log_;
  static inline std::unique_ptr<bc::Window> window_;
  static inline std::unique_ptr<bc::Renderer> renderer_;
  static inline std::string error_;
};

}  // namespace bctest
