/*
 * Runs the app loop and owns the current World. openScene and switchScenes load a World and hand
 * it to activate, which retires the old one and introduces the new one to the systems. Each frame
 * advances the clocks, runs the World through one or more steps of the run's dt, and switches
 * scenes once those steps are over. Until a World is active, frame and drawFrame return at once.
 */
#include "platform/app/engine.h"

#include <cmath>
#include <stdexcept>

#include "platform/ads/ads.h"
#include "platform/assets/assets.h"
#include "platform/audio/run_clock.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/time/clock.h"

namespace bc {

Engine::Engine(Services& services, const ComponentRegistry& registry, SceneManager& scenes,
               InputState& input)
    : services_(services),
      registry_(registry),
      scenes_(scenes),
      input_(input),
      loader_(registry, services) {
  if (!services.prefs || !services.clock || !services.scenes)
    throw std::invalid_argument("Engine: the services prefs, clock and scenes are required");
}

Engine::~Engine() {
  // The World is a member and dies after this body, so systems let go of it while its objects
  // still exist. They are raw pointers and must still be alive here.
  for (auto* s : systems_) s->worldChanged(nullptr);
}

std::unique_ptr<World> Engine::build(const std::string& name, const std::filesystem::path& file,
                                     const std::string& text, std::string& error) {
  (void)name;
  return loader_.loadText(text, file.string(), error);
}

void Engine::activate(std::unique_ptr<World> w, const std::string& name) {
  // The old scene goes first: its objects are gone before the new scene's creation handlers run,
  // while static slots keep whatever the old scene left in them.
  if (world_) {
    // Systems hear of the change before the World is freed: DesktopAds, for one, detaches from its
    // overlay and queues Failed for a video still showing.
    for (auto* s : systems_) s->worldChanged(nullptr);
    world_.reset();
  }
  // What neither scene holds (music of the old one, say) is freed before the new one starts.
  if (services_.assets) services_.assets->releaseUnused();
  world_ = std::move(w);
  scenes_.setActiveName(name, world_->sourceDigest());
  // Systems learn of the World before its creation handlers run, so a handler that asks DesktopAds
  // for a video finds a scene set.
  for (auto* s : systems_) s->worldChanged(world_.get());
  if (beforeCreate_) beforeCreate_(*world_);
  world_->createAll();
}

bool Engine::openScene(const std::string& nameOrPath, std::string& error, PreparedScene* prepared) {
  auto file = scenes_.fileFor(nameOrPath);
  if (!file) {
    error = "no scene named '" + nameOrPath + "' (see --list-scenes)";
    return false;
  }
  // A prepared scene is used only when it is for the very file the name resolves to; otherwise
  // that file is loaded here.
  auto w = prepared && prepared->file() == *file ? loader_.loadPrepared(*prepared, error)
                                                 : loader_.loadFile(*file, error);
  if (!w) return false;
  const std::string name = scenes_.has(nameOrPath) ? nameOrPath : w->name();
  activate(std::move(w), name);
  return true;
}

void Engine::switchScenes() {
  scenes_.pollAsync([this](const std::string& name, const std::filesystem::path& file,
                           const std::string& text,
                           std::string& error) { return build(name, file, text, error); });
  for (auto& failed : scenes_.takeFailures())
    if (services_.log) services_.log->error("scene load failed: " + failed->error());
  // A finished async load goes before a plain request; the early return leaves that request
  // untaken until a later frame.
  if (auto ready = scenes_.takeReadyActivation()) {
    auto w = scenes_.takeWorld(*ready);
    activate(std::move(w), ready->sceneName());
    scenes_.markActivated(*ready);
    return;
  }
  if (auto req = scenes_.takeRequest()) {
    std::string error;
    auto file = scenes_.fileFor(*req);
    std::unique_ptr<World> w = file ? loader_.loadFile(*file, error) : nullptr;
    if (!file) error = "no scene named '" + *req + "'";
    // A failed load never reaches activate, so the current scene keeps running.
    if (!w) {
      if (services_.log) services_.log->error("scene load failed: " + error);
      return;
    }
    activate(std::move(w), *req);
  }
}

void Engine::frame(double dt, double elapsed) {
  if (!world_) return;
  ++frames_;
  seconds_ += dt;
  now_ += elapsed;
  if (services_.clock) services_.clock->advance(dt);
  if (audioPump_) audioPump_(elapsed);
  runDt_ = services_.runClock ? services_.runClock->tick(dt, now_) : dt;
  const double runEnd = services_.runClock ? services_.runClock->time() : seconds_;
  World& w = *world_;
  // Frames on the frame clock stay whole, as the loop timed them; a run on the music catches up.
  const bool catchUp = services_.runClock && services_.runClock->followsMusic();
  // A music run of 0.08 s gives ceil(2.4) = 3 steps of about 0.0267 s. Up to kMaxStep, or off the
  // music, it is one step of the whole runDt_.
  const int steps =
      catchUp && runDt_ > kMaxStep ? static_cast<int>(std::ceil(runDt_ / kMaxStep)) : 1;
  const double step = runDt_ / steps;
  // The last argument is the run time at this step's end: with those 3 steps, runEnd - 0.0533,
  // then runEnd - 0.0267, then runEnd.
  w.beginFrame(step, seconds_, runEnd - (steps - 1) * step);

  // Replies and ad results complete here, so routines waiting on them resume in step 5.
  if (services_.http) services_.http->poll();
  // Ads count the frame's dt, once per frame, however many steps the run takes.
  if (services_.ads) services_.ads->update(dt);
  input_.beginFrame();
  if (inputSource_) inputSource_->sample(input_, now_);

  for (int i = 0; i < steps; ++i) {
    const bool first = i == 0, last = i == steps - 1;
    if (first) {
      for (auto* s : systems_) s->dispatchUi(w, input_);
    } else {
      w.beginFrame(step, seconds_, runEnd - (steps - 1 - i) * step);
      input_.beginFrame();  // the edges were seen by the first step
    }
    w.stepPhysics();
    w.runUpdates();
    w.resumeRoutines();
    w.advanceTweens();
    if (last && drawing_) {
      if (drawsWorld()) w.prepareDraw();
      for (auto* s : systems_) s->render(w);
    }
    w.resumeEndOfFrame();
    if (last)
      for (auto* s : systems_) s->endFrame(w);
    w.flushDestroyed();
    if (scenes_.quitRequested()) break;
  }
  // Activation frees the old World, so it waits until the steps above are done with `w`.
  switchScenes();
}

bool Engine::drawsWorld() const {
  if (!drawing_) return false;
  for (const auto* s : systems_)
    if (s->drawsWorld()) return true;
  return false;
}

void Engine::drawFrame() {
  if (!world_) return;
  if (drawsWorld()) world_->prepareDraw();
  for (auto* s : systems_) s->render(*world_);
}

}  // namespace bc
