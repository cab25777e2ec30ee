// Pre-draw handlers: they run once for each frame a system draws, after all of that frame's steps,
// and never for frames nothing draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "support/test_world.h"

namespace {

// Writes 'u' for each update step and 'd' for each pre-draw call.
class DrawLog : public bc::Behaviour {
 public:
  static inline std::string* log = nullptr;
  static void describe(bc::Fields<DrawLog>&) {}
  void onUpdate() override { *log += 'u'; }
  void onBeforeDraw() override { *log += 'd'; }
};

struct Drawer : bc::FrameSystem {
  bool world = true;
  bool drawsWorld() const override { return world; }
};

TEST(PreDrawHandlers, RunForDrawnFramesOnlyAfterTheirLastStep) {
  std::string log;
  DrawLog::log = &log;
  Drawer drawer;  // outlives the engine below
  {
    bctest::TestEngine t;
    t.registry.add<DrawLog>("DrawLog");
    t.load(R"({"objects": [{"name": "Log", "components": [{"class": "DrawLog"}]},
                           {"name": "Off", "active": false,
                            "components": [{"class": "DrawLog"}]}]})");
    const auto frameLog = [&](auto&& run) {
      log.clear();
      run();
      return log;
    };
    EXPECT_EQ(frameLog([&] { t.frames(1); }), "u") << "headless: nothing draws the world";
    t.engine->addSystem(&drawer);
    EXPECT_EQ(frameLog([&] { t.frames(1); }), "ud") << "one inactive object gets no call";
    t.engine->setDrawing(false);
    EXPECT_EQ(frameLog([&] { t.frames(2); }), "uu") << "frames a run skips";
    EXPECT_EQ(frameLog([&] { t.engine->drawFrame(); }), "") << "drawing is off";
    t.engine->setDrawing(true);
    EXPECT_EQ(frameLog([&] { t.engine->drawFrame(); }), "d") << "a frame drawn as it stands";
    drawer.world = false;
    EXPECT_EQ(frameLog([&] { t.frames(1); }), "u") << "a system that draws no world (the UI)";
    drawer.world = true;

    // A stall on the music is caught up in several steps; only the last is drawn.
    const auto voice = t.mixer.createVoice();
    t.mixer.setClip(voice, bc::AudioClip::fromSamples(std::vector<float>(48000), 1));
    t.mixer.play(voice);
    t.runClock.follow(voice);
    t.frames(1);
    const std::string caughtUp = frameLog([&] { t.engine->frame(0.1, 1.0 / 60 + 0.2); });
    EXPECT_GT(caughtUp.size(), 3u);
    EXPECT_EQ(caughtUp, std::string(caughtUp.size() - 1, 'u') + "d");
  }
  DrawLog::log = nullptr;
}

}  // namespace
