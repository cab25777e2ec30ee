// BM_StageFrame/<n>: one full headless frame of shipped stage n ("Stage<n>"), driven along its
// track by the autoplayer, on the simulated audio device, music streamed as the game loads it
// (decoded between measured frames, as the decoder thread does at real time).
// BM_StageFrameDrawn/<n>/<s>: the same frame drawn too, at 1080 x 1920 in a window (software GL
// under Xvfb: the draw is CPU time, finished before the frame ends), 300 frames from second s of
// the run on; the seconds before are run headless. Without a display it reports an error.
// BM_StageFrameScenery/<k>: the largest shipped stage with k copies of its scenery (k = 1: as
// shipped). The extra copies sit far to the side of the track (+200 x per copy) so they never
// touch the run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_components.h"
#include "app/platform_components.h"
#include "autoplay/Autoplayer.h"
#include "core/GmaeAtribute.h"
#include "platform/ads/scripted_ads.h"
#include "platform/app/engine.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/register_audio.h"
#include "platform/config/config.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/clock.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "run/Follow.h"
#include "run/MainLine.h"

namespace {

using nlohmann::json;

// Counts the object itself plus its descendants by recursion: a root with two childless children
// gives 3.
size_t countObjects(const json& o) {
  size_t n = 1;
  if (auto it = o.find("children"); it != o.end())
    for (const auto& c : *it) n += countObjects(c);
  return n;
}

// The generated stage scene with the most objects.
std::filesystem::path largestStage() {
  std::filesystem::path best;
  size_t bestCount = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(BC_GENERATED_DIR) / "stages")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    const json scene = json::parse(in);
    size_t n = 0;
    for (const auto& o : scene["objects"]) n += countObjects(o);
    // directory_iterator gives no fixed order, so equal counts are settled by the smaller path;
    // otherwise the benchmark could pick a different stage from one machine to another.
    if (n > bestCount || (n == bestCount && e.path() < best)) {
      bestCount = n;
      best = e.path();
    }
  }
  // Empty when no .json file holds an object; the Run constructor then opens no file and
  // json::parse throws.
  return best;
}

// Root objects that are the stage's decoration rather than the run itself (runner, camera,
// track, markers, lights, music, UI).
bool isScenery(const json& o) {
  const std::string name = o.value("name", "");
  return name == "Scenery" || name == "SetPieces";
}

json withSceneryCopies(json scene, int k) {
  // Copies gather here first, because appending to the objects array inside the loop could
  // reallocate it and invalidate the iterators in use.
  json extra = json::array();
  for (const auto& o : scene["objects"]) {
    if (!isScenery(o)) continue;
    // k counts the original too, so k = 1 adds nothing and k = 10 adds nine copies of each scenery
    // root, shifted by 200 to 1800 in x.
    for (int i = 1; i < k; ++i) {
      json copy = o;
      copy["name"] = o.value("name", "") + "_copy" + std::to_string(i);
      // A root without a position is treated as standing at the origin, so its copy 2 lands at x =
      // 400.
      json pos = o.contains("position") ? o["position"] : json::array({0.0, 0.0, 0.0});
      pos[0] = pos[0].get<double>() + 200.0 * i;
      copy["position"] = pos;
      extra.push_back(std::move(copy));
    }
  }
  for (auto& e : extra) scene["objects"].push_back(std::move(e));
  return scene;
}

void resetSharedState() {
  beatcar::restoreGameStatics();
}

struct Run {
  bc::Config config;
  bc::Log log;
  bc::MemoryPrefs prefs{&log};
  bc::Clock clock;
  bc::InputState input;
  bc::SceneManager scenes;
  bc::Assets assets{{BC_ASSET_DIR, BC_GENERATED_DIR}};
  bc::ComponentRegistry registry;
  bc::Http http;
  bc::ScriptedAds ads;
  bc::Mixer mixer;
  std::unique_ptr<bc::AudioDevice> audio;
  bc::Services services;
  bc::UiSystem ui;
  std::unique_ptr<bc::Engine> engine;
  std::unique_ptr<bc::InputSource> autoplayer;
  size_t loadErrors = 0;

  Run(const std::filesystem::path& file, int k) {
    resetSharedState();
    log.setEchoToStderr(false);
    scenes.addSceneDir(std::filesystem::path(BC_ASSET_DIR) / "scenes");
    scenes.addSceneDir(std::filesystem::path(BC_GENERATED_DIR) / "stages");
    bc::installPictureLoader(assets);
    bc::installAudioLoader(assets);
    beatcar::registerPlatformComponents(registry);
    beatcar::registerGameComponents(registry);
    services.log = &log;
    services.prefs = &prefs;
    services.clock = &clock;
    services.input = &input;
    services.scenes = &scenes;
    services.assets = &assets;
    services.mixer = &mixer;
    services.http = &http;
    services.ads = &ads;
    services.config = &config;
    audio = bc::makeSimulatedAudioDevice(mixer);
    engine = std::make_unique<bc::Engine>(services, registry, scenes, input);
    autoplayer = makeAutoplayer(*engine);
    engine->setInputSource(autoplayer.get());
    engine->addSystem(&ui);
    engine->setAudioPump([this](double d) { audio->pump(d); });

    std::string error;
    // The document is freed before the warm-up: the allocator's first tidy-up of its many small
    // blocks (a fraction of a millisecond) then falls there, not in a measured frame.
    auto world = [&] {
      std::ifstream in(file);
      const json scene = withSceneryCopies(json::parse(in), k);
      bc::SceneLoader loader(registry, services);
      return loader.loadJson(scene, file.string(), error);
    }();
    if (!world) {
      std::fprintf(stderr, "stage_frame_bench: %s\n", error.c_str());
      std::abort();
    }
    engine->openWorld(std::move(world), file.stem().string());
    for (int i = 0; i < 120; ++i) engine->frame(1.0 / 60);  // warm up caches and scratch buffers
  }
  ~Run() { resetSharedState(); }
};

std::filesystem::path stageFile(int n) {
  return std::filesystem::path(BC_GENERATED_DIR) / "stages" /
         ("Stage" + std::to_string(n) + ".json");
}

// Back to back, frames outrun the mixer's decoder thread; its share is done between frames,
// untimed (the whole-process figures of bench/process_figures.sh count it), the way that thread
// refills on a simulated device: 8 s ahead, 2 s at a time. Not after every frame: pausing the
// timer costs about 1.3 us of the measured time, and the decoding leaves the
// next frame's caches cold.
void decodeBetweenFrames(benchmark::State& state, Run& run, int frame) {
  if (frame % 120 != 0) return;
  state.PauseTiming();
  run.mixer.decodeAhead(8.0);
  state.ResumeTiming();
}

void measureFrames(benchmark::State& state, Run& run) {
  const size_t turnsBefore = static_cast<const Autoplayer&>(*run.autoplayer).turnsLeft();
  run.mixer.decodeAhead(8.0);
  int frame = 0;
  const std::uint64_t foreseenBefore = run.mixer.foreseenSpectra();
  for (auto _ : state) {
    run.engine->frame(1.0 / 60);
    decodeBetweenFrames(state, run, ++frame);
  }
  const MainLine* line = MainLine::instance;
  size_t errors = 0;
  for (const auto& e : run.log.entries()) errors += e.level == bc::LogLevel::Error;
  state.counters["objects"] = static_cast<double>(run.engine->world()->objectCount());
  // The share of measured frames whose spectrum the analyser threads had computed ahead.
  state.counters["foreseen"] =
      static_cast<double>(run.mixer.foreseenSpectra() - foreseenBefore) / frame;
  state.counters["running"] = line && line->start && !line->over ? 1 : 0;
  state.counters["log_errors"] = static_cast<double>(errors);
  state.counters["turns_before"] = static_cast<double>(turnsBefore);
  state.counters["turns_left"] =
      static_cast<double>(static_cast<const Autoplayer&>(*run.autoplayer).turnsLeft());
}
void BM_StageFrame(benchmark::State& state) {
  Run run(stageFile(static_cast<int>(state.range(0))), 1);
  measureFrames(state, run);
}

// One window for the whole process: SDL does not always open a second one after the first closed.
struct GlWindow {
  std::unique_ptr<bc::Window> window;
  std::unique_ptr<bc::Renderer> renderer;
  std::string error;
  GlWindow() {
    window = bc::Window::open({.title = "stage frame bench", .width = 1080, .height = 1920}, error);
    if (window) renderer = bc::Renderer::create(nullptr, error);
  }
  ~GlWindow() { renderer.reset(); }
};

void BM_StageFrameDrawn(benchmark::State& state) {
  static GlWindow gl;
  if (!gl.renderer) {
    state.SkipWithError(("no GL window: " + gl.error).c_str());
    return;
  }
  bc::Renderer* renderer = gl.renderer.get();
  bc::Window* window = gl.window.get();
  const auto size = window->drawableSize();
  {
    Run run(stageFile(static_cast<int>(state.range(0))), 1);
    for (int i = 0; i < 60 * state.range(1); ++i) {
      run.engine->frame(1.0 / 60);
      run.mixer.decodeAhead(0.5);
    }
    run.ui.setWindowSize(size.x, size.y);
    run.ui.setDrawing(true);
    renderer->setDrawableSize(size.x, size.y);
    renderer->setUiDrawList(&run.ui.drawList());
    run.engine->addSystem(renderer);
    renderer->worldChanged(run.engine->world());
    for (int i = 0; i < 10; ++i) run.engine->frame(1.0 / 60);  // textures uploaded
    glFinish();
    for (auto _ : state) {
      run.engine->frame(1.0 / 60);
      glFinish();
      state.PauseTiming();
      run.mixer.decodeAhead(0.5);
      state.ResumeTiming();
    }
    state.counters["pixels"] = static_cast<double>(size.x) * size.y;
    state.counters["light_pairs"] = static_cast<double>(renderer->lightPairs());
    state.counters["running"] =
        MainLine::instance && MainLine::instance->start && !MainLine::instance->over ? 1 : 0;
  }
  renderer->setUiDrawList(nullptr);
}

void BM_StageFrameScenery(benchmark::State& state) {
  Run run(largestStage(), static_cast<int>(state.range(0)));
  measureFrames(state, run);
}

void stageArgs(benchmark::internal::Benchmark* b) {
  for (int n = 1; std::filesystem::exists(stageFile(n)); ++n) b->Arg(n);
}

// 1800 measured frames = 30 s of play after the warm-up, so every frame is inside the run.
BENCHMARK(BM_StageFrame)->Apply(stageArgs)->Iterations(1800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrameDrawn)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int n = 1; std::filesystem::exists(stageFile(n)); ++n)
        for (int from : {2, 62}) b->Args({n, from});
    })
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrameScenery)->Arg(1)->Arg(10)->Iterations(1800)->Unit(benchmark::kMicrosecond);

}  // namespace
