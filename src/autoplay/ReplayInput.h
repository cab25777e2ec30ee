// ReplayInput (--replay, and the success page's "回放"): an input source that plays a replay's
// events into the stage scene the engine has loaded.
//
// It presses the start page's start button while the page shows and taps once to start the run,
// as a player would; from then on each event is handed to the runner in the frame whose step
// reaches its music time, stamped so that the runner counts it at exactly that time (the run
// clock's step ends at the music position). The run is the recorded one at any frame rate.
// Once the run has ended, or on other scenes, it adds nothing.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "autoplay/RunStarter.h"
#include "platform/app/engine.h"
#include "replay/Replay.h"

class MainLine;

class ReplayInput final : public bc::InputSource {
 public:
  ReplayInput(const bc::Engine& engine, replay::Replay run)
      : engine_(engine), run_(std::move(run)) {}
  // Without a run of its own it plays what the success page's "回放" asks for
  // (MainLine::watchedRun), while the shared state says a replay is being watched.
  explicit ReplayInput(const bc::Engine& engine) : engine_(engine), fromPage_(true) {}
  void sample(bc::InputState& state, double now) override;

  const replay::Replay& run() const { return run_; }

 private:
  void restart(const bc::World& world);

  const bc::Engine& engine_;
  replay::Replay run_;
  const MainLine* runner_ = nullptr;
  uint64_t lastFrame_ = 0;
  size_t next_ = 0;
  RunStarter starter_;
  bool holding_ = false;
  bool fromPage_ = false;
};

// The report's "replay" block while a replay plays: the recorded end and the replayed one, and
// how far apart the runner's positions are at the recorded end's music time (millimetres).
nlohmann::json replayReport(const replay::Replay& recorded);
