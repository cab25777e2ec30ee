// BM_SceneFrame/<n>: one full headless frame of a synthetic stage with n x 500 solid colliders,
// n x 50 trigger volumes, n x 100 running tweens and one moving body.
#include <benchmark/benchmark.h>

#include "app/platform_components.h"
#include "platform/app/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

namespace {

// Moves its object along its own forward axis at 10 units a second, scaled by deltaTime: a 1/60 s
// frame adds about 0.167 units, so the 120 warm-up frames carry the runner about 20 units.
class Driver : public bc::Behaviour {
 public:
  void onUpdate() override {
    object().setPosition(object().position() + object().forward() * 10.0f * deltaTime());
  }
};

// The services hold pointers to sibling members, so the order of declaration matters: the engine
// comes last and is destroyed first, while the log, prefs and scenes it was built with still
// exist.
struct Stage {
  bc::Log log;
  bc::MemoryPrefs prefs{&log};
  bc::Clock clock;
  bc::InputState input;
  bc::SceneManager scenes;
  bc::ComponentRegistry registry;
  bc::Services services;
  std::unique_ptr<bc::Engine> engine;

  explicit Stage(int n) {
    log.setEchoToStderr(false);
    beatcar::registerPlatformComponents(registry);
    services.log = &log;
    services.prefs = &prefs;
    services.clock = &clock;
    services.input = &input;
    services.scenes = &scenes;
    engine = std::make_unique<bc::Engine>(services, registry, scenes, input);
    auto world = std::make_unique<bc::World>("bench", services, registry);
    bc::World& w = *world;
    // A long floor the runner drives on, and scenery blocks beside the track.
    bc::Object& floor = w.createObject("Floor");
    floor.setPosition({0, -0.5f, 5000});
    auto& fc = floor.add<bc::Collider>();
    fc.size = {4, 1, 10000};
    for (int i = 0; i < n * 500; ++i) {
      bc::Object& o = w.createObject("Block");
      // Even blocks get x from -8 to -2 and odd ones from 8 to 14 (i = 1 gives 8 + 1 = 9), so none
      // reaches the runner's lane at x = 0.
      o.setPosition(
          {(i % 2 ? 8.0f : -8.0f) + static_cast<float>(i % 7), 0, static_cast<float>(i) * 2.0f});
      o.add<bc::Collider>().size = {1, 1, 1};
    }
    for (int i = 0; i < n * 50; ++i) {
      bc::Object& o = w.createObject("Volume");
      o.setPosition({0, 0.5f, static_cast<float>(i) * 20.0f});
      auto& c = o.add<bc::Collider>();
      c.size = {4, 4, 0.2f};
      c.isTrigger = true;
    }
    for (int i = 0; i < n * 100; ++i) {
      bc::Object& o = w.createObject("Piece");
      o.setPosition({20, 0, static_cast<float>(i) * 10.0f});
      // A ping-pong loop does not finish, so the tween load stays the same however many frames are
      // measured.
      w.tweens().move(o, {20, 5, static_cast<float>(i) * 10.0f},
                      {.time = 2.0f, .ease = bc::Ease::InOutQuad, .loop = bc::Loop::PingPong});
    }
    bc::Object& runner = w.createObject("Runner");
    runner.setTag("MainCar");
    runner.setPosition({0, 0.5f, 0});
    runner.add<bc::Collider>().size = {0.5f, 1, 0.5f};
    runner.add<bc::Body>().useGravity = true;
    runner.add<Driver>();
    engine->openWorld(std::move(world), "bench");
    for (int i = 0; i < 120; ++i) engine->frame(1.0 / 60);  // warm up caches and scratch buffers
  }
};

void BM_SceneFrame(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  // The stage is built outside the loop, so only the frames are timed.
  for (auto _ : state) stage.engine->frame(1.0 / 60);
  // The stage creates 650n + 2 objects: 652 for n = 1 and 6502 for n = 10.
  state.counters["objects"] = static_cast<double>(stage.engine->world()->objectCount());
}
BENCHMARK(BM_SceneFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
