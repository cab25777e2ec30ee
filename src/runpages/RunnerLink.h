// What the run pages ask of the runner of their stage scene: revive, switch the headlights, and
// stop once the result page has faded in. MainLine implements it; the pages find the runner of
// their own scene among its behaviours, so they never reach a runner of a scene that is gone.
#pragma once

#include <string>
#include <vector>

namespace bc {
class AudioSource;
class Behaviour;
}  // namespace bc

class RunnerLink {
 public:
  virtual ~RunnerLink() = default;
  // MainLine.GameContinue: clear the start page and the stars, reload the stage at its checkpoint.
  virtual void GameContinue() = 0;
  // MainLine.LightObjSwitch.
  virtual void LightObjSwitch(bool isLight) = 0;
  // Sets MainLine.over: the run has ended, the runner stops.
  virtual void setOver(bool over) = 0;
  // True from the run's first tap until it fails or wins.
  virtual bool running() const = 0;
  // The music the run follows (null when the stage has none).
  virtual bc::AudioSource* music() = 0;
  // ButtonController.Restart: the stage again from its checkpoint, without the stars.
  virtual void restart() = 0;
  // How early (< 0) or late each turn's tap was in this run, seconds.
  virtual const std::vector<float>& turnErrors() const = 0;
  // A note for the success page (how the run compared with the stage's best), or empty.
  virtual std::string resultNote() const { return {}; }
};

// The runner of the scene `b` lives in, or null.
RunnerLink* runnerOf(const bc::Behaviour& b);
