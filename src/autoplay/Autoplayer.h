// The autoplayer (--autoplay): an input source that plays the stage scene the engine has loaded.
//
// It reads the track from that scene, never from the stage description: the runner
// (MainLine::instance: position, forward axis, speed, state) and the TurnMarker objects the stage
// builder placed on the turn points. Each frame, before the runner moves, it predicts where this
// frame's step (speed times the run's dt) takes the runner and taps (Space) at every turn point the
// step reaches, stamped with the event time at which the runner gets there; the runner turns at
// the tap's own time, so the line is the planned one at every frame rate and the timing errors
// read 0. It
// presses the start page's start button while the page shows, taps once to start the run, and
// for the press of a slide section it presses the pointer instead and holds it until the runner
// leaves hold mode. It works from positions, so speed changes and the timing offset setting need
// no special care; it skips the turns behind the checkpoint a run starts from.
//
// The road from home: on the home scene it presses the start button of the selected stage once
// (the stage start loads the stage through the loading scene); when that run succeeds it presses
// the success page's way home, `rounds` times in all (each arrival home starts the next round;
// the log says "autoplay: round N home" at each). A stage opened directly is played and left on
// its result page.
// Elsewhere, and once a run has ended, it adds nothing to the input.
#pragma once

#include <memory>
#include <vector>

#include "autoplay/RunStarter.h"
#include "platform/app/engine.h"

class MainLine;

namespace bc {
class Button;
class World;
}  // namespace bc

class Autoplayer final : public bc::InputSource {
 public:
  explicit Autoplayer(const bc::Engine& engine, int rounds = 1)
      : engine_(engine), rounds_(rounds) {}
  void sample(bc::InputState& state, double now) override;

  // Turns left in the run being played (tests and diagnostics).
  size_t turnsLeft() const { return turns_.size() - next_; }

 private:
  struct Turn {
    int index;
    float time;
    bool hold;
    bc::Vec3 position;
  };
  void readScene(bc::World& world, MainLine& runner);
  void release(bc::InputState& state);
  // Home scene and result pages: the buttons of the road home -> stage -> home.
  void drive(bc::World& world, bc::InputState& state, bool runOver);
  bool clickButtonCalling(bc::World& world, std::string_view method, bc::InputState& state);

  const bc::Engine& engine_;
  const bc::World* world_ = nullptr;
  const MainLine* runner_ = nullptr;
  uint64_t lastFrame_ = 0;
  std::vector<Turn> turns_;
  size_t next_ = 0;
  RunStarter starter_;
  bool holding_ = false;
  bool sawHoldMode_ = false;
  // The road.
  const bc::World* roadWorld_ = nullptr;
  uint64_t roadFrame_ = 0;
  int settleFrames_ = 0;
  bool pressedStart_ = false;
  bool cameFromHome_ = false;
  bool wentHome_ = false;
  int rounds_;
  int roundsHome_ = 0;
};

std::unique_ptr<bc::InputSource> makeAutoplayer(const bc::Engine& engine, int rounds = 1);
