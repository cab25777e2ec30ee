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

#include "platform/app/engine.h"
#include "replay/Replay.h"

class MainLine;

class ReplayInput final : public bc::InputSource {
 public:
  ReplayInput(const bc::Engine& engine, replay::Replay run)
      : engine_(engine), run_(std::move(run)) {}
  void sample(bc::InputState& state, double now) override;

  const replay::Replay& run() const { return run_; }

 private:
  void restart();

  const bc::Engine& engine_;
  replay::Replay run_;
  const MainLine* runner_ = nullptr;
  uint64_t lastFrame_ = 0;
  size_t next_ = 0;
  int clickCooldown_ = 0;
  bool holding_ = false;
};

// The report's "replay" block while a replay plays: the recorded end and the replayed one, and
// how far apart the runner's positions are at the recorded end's music time (millimetres).
nlohmann::json replayReport(const replay::Replay& recorded);
