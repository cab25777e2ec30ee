// RunClock: the clock a run advances by.
//
// While it follows a playing music voice, every frame's run time is that voice's position, so the
// run's dt is the music's own advance since the last frame: never negative, never more than the
// device has played (the mixer's position never runs ahead of the samples handed out), and a
// frame that stalled gets the whole stall back. A jump of the position (a seek, a loop wrap)
// counts as no advance. When the voice stops or runs out, or nothing is followed, the frame clock
// rules: the run's dt is the frame's dt.
//
// Events (taps) are stamped on the app's event timeline, the seconds the frame loop hands to
// tick() as `now` (the wall clock in a window, the simulated elapsed time headless). timeOf()
// turns such a stamp into run time by its age at the frame's start, held within this frame's
// step: a tap one millisecond before the frame began happened one millisecond of music earlier.
//
// Main thread only. The mixer must outlive the clock.
#pragma once

#include "platform/audio/mixer.h"

namespace bc {

class RunClock {
 public:
  explicit RunClock(Mixer* mixer = nullptr) : mixer_(mixer) {}

  // From the next frame on, the run follows this voice (which has just been started or cued).
  void follow(Mixer::VoiceId voice);
  void release() { following_ = false; }
  bool followsMusic() const { return following_; }
  // A paused run: while held, every frame's run dt is 0 and the run time stands still. The music
  // is paused by whoever holds; follow() it again after resuming it.
  void hold(bool on) { held_ = on; }
  bool held() const { return held_; }

  // Once a frame, before input is sampled: `frameDt` is the frame clock's duration and `now` the
  // frame's start on the event timeline. Returns the run's dt for this frame.
  double tick(double frameDt, double now);

  double dt() const { return dt_; }
  // Run time at the end of this frame's step: the music position while following.
  double time() const { return time_; }
  double now() const { return now_; }
  // Run time of an event stamped `eventTime` on the event timeline, within this frame's step.
  double timeOf(double eventTime) const;

 private:
  Mixer* mixer_;
  Mixer::VoiceId voice_ = Mixer::kNoVoice;
  bool following_ = false;
  bool held_ = false;
  double last_ = 0;  // the followed position read at the last tick
  double dt_ = 0;
  double time_ = 0;
  double now_ = 0;
};

}  // namespace bc
