// The app loop: one frame in the order every test relies on.
//
//   1 input sampled           (InputSource)
//   2 UI events dispatched    (FrameSystem::dispatchUi: clicks, drags)
//   3 physics step            4 per-frame handlers      5 routines (seconds / next frame / until)
//   6 tweens                  7 render (FrameSystem::render; skipped headless); before it, when
//                               a system draws the world, the behaviours' pre-draw handlers
//   8 end-of-frame routines   9 destroyed objects removed; a requested scene switch happens here
//
// Before step 1, HTTP replies are polled and ad results delivered (platform/net, platform/ads).
//
// Time. frame(dt, elapsed) takes the frame clock's dt (the previous frame's duration, capped by
// the loop; fixed headless) and the time that really elapsed (what the audio device played
// meanwhile; the same as dt unless the loop stalled). The calendar clock advances by dt, the audio
// device is pumped by `elapsed`, and the event timeline (the `now` input sources stamp events on)
// by `elapsed`. The World's dt is the run's dt from the RunClock: while a stage's music plays, the
// music's own advance, so the runner, the scenery and the music share one clock. A run dt on the
// music longer than kMaxStep is caught up in equal steps no longer than that, each a full pass of
// steps 3-6, 8 and 9 (input edges and UI events belong to the first step only, rendering to the
// last), so the physics sweeps it piece by piece and nothing is tunnelled through.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_state.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace bc {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills `state` for the frame that starts at `now` (seconds since start, after this frame's dt).
  virtual void sample(InputState& state, double now) = 0;
};

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void worldChanged(World*) {}
  virtual void dispatchUi(World&, InputState&) {}
  virtual void render(World&) {}
  // True for a system that draws the scene's objects: frames it renders run the behaviours'
  // pre-draw handlers first (World::prepareDraw).
  virtual bool drawsWorld() const { return false; }
  virtual void endFrame(World&) {}
};

class Engine {
 public:
  // Throws std::invalid_argument when `services` lacks prefs, clock or scenes.
  Engine(Services& services, const ComponentRegistry& registry, SceneManager& scenes,
         InputState& input);
  ~Engine();

  // Loads and activates a scene at once (start-up); false with the loader's error. A `prepared`
  // file (SceneLoader::prepareFile) of that scene is loaded from what its thread made.
  bool openScene(const std::string& nameOrPath, std::string& error,
                 PreparedScene* prepared = nullptr);
  // Activates a World built elsewhere (tests, tools).
  void openWorld(std::unique_ptr<World> w, const std::string& name) {
    activate(std::move(w), name);
  }
  void setInputSource(InputSource* src) { inputSource_ = src; }
  void addSystem(FrameSystem* s) { systems_.push_back(s); }
  void setAudioPump(std::function<void(double)> pump) { audioPump_ = std::move(pump); }
  // Runs before a newly loaded World's creation handlers (the game applies start options here).
  void setBeforeCreate(std::function<void(World&)> hook) { beforeCreate_ = std::move(hook); }

  // The longest step the world takes at once (two frames at 60 Hz).
  static constexpr double kMaxStep = 1.0 / 30;

  // Off: frames run without drawing (a run on a simulated clock draws only the frames it keeps).
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  // Draws the world as it stands, outside a frame.
  void drawFrame();
  // True when the frames being run are drawn: drawing is on and a system draws the world.
  bool drawsWorld() const;

  void frame(double dt) { frame(dt, dt); }
  void frame(double dt, double elapsed);

  World* world() const { return world_.get(); }
  uint64_t frames() const { return frames_; }
  double seconds() const { return seconds_; }
  // The event timeline: seconds elapsed by the frames so far (stalls included).
  double now() const { return now_; }
  // The run's dt for the frame being run (known before input is sampled).
  double runDt() const { return runDt_; }

 private:
  std::unique_ptr<World> build(const std::string& name, const std::filesystem::path& file,
                               const std::string& text, std::string& error);
  void activate(std::unique_ptr<World> w, const std::string& name);
  void switchScenes();

  Services& services_;
  const ComponentRegistry& registry_;
  SceneManager& scenes_;
  InputState& input_;
  SceneLoader loader_;
  std::unique_ptr<World> world_;
  InputSource* inputSource_ = nullptr;
  std::vector<FrameSystem*> systems_;
  std::function<void(double)> audioPump_;
  std::function<void(World&)> beforeCreate_;
  uint64_t frames_ = 0;
  double seconds_ = 0;
  bool drawing_ = true;
  double now_ = 0;
  double runDt_ = 0;
};

}  // namespace bc
