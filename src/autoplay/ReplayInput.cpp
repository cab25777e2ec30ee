/*
 * Feeds a recorded run's events into the input state, converting each one from music time to the
 * event timeline. A call to sample() first checks that the scene's runner is there, rewinds when
 * the scene is new, lets the starter begin the run, and then advances a cursor through the event
 * list. replayReport() compares the live runner with the recorded end.
 */
#include "autoplay/ReplayInput.h"

#include <cmath>

#include "core/GmaeAtribute.h"
#include "platform/audio/run_clock.h"
#include "platform/input/input_state.h"
#include "platform/scene/world.h"
#include "run/MainLine.h"
#include "run/TrackQuery.h"

void ReplayInput::restart(const bc::World& world) {
  next_ = 0;
  starter_.reset(world);
  holding_ = false;
}

void ReplayInput::sample(bc::InputState& state, double now) {
  bc::World* world = engine_.world();
  MainLine* runner = MainLine::instance;
  if (!world || !runner || sceneOf(*runner) != world) return;
  if (fromPage_) {
    if (GmaeAtribute::runKind != RunKind::Replay) return;
    if (MainLine::watchedRun) {
      // Moving the run out and clearing the slot makes this a one-time handover; when the same
      // stage loads again, run_ is still here to play from its first event.
      run_ = std::move(*MainLine::watchedRun);
      MainLine::watchedRun.reset();
    }
  }
  const uint64_t frame = world->time().frame;
  // A frame count that has not grown means a newly loaded scene, even if its runner sits at the
  // old address.
  if (runner != runner_ || frame <= lastFrame_) restart(*world);
  runner_ = runner;
  lastFrame_ = frame;
  // Frames between a press and its release carry no event, so the held state is set again here.
  if (holding_) state.pointerHeld = true;
  if (runner->over) return;

  if (!runner->start) {
    starter_.press(*runner, state);
    return;
  }
  const bc::RunClock* clock = world->services().runClock;
  if (!clock || !clock->followsMusic() || clock->held()) return;
  // The step this frame runs ends at the music position; an event at music time t happened
  // (end - t) before the frame's end on the event timeline.
  const double end = clock->time();
  // Stopping at the first later event relies on the events being sorted by time; the 1e-9 absorbs
  // rounding for one that falls right on the step's end.
  while (next_ < run_.events.size() && run_.events[next_].time <= end + 1e-9) {
    const replay::Event& e = run_.events[next_++];
    // With now = 20.0, end = 5.010 and an event at 5.004, the stamp is 19.994.
    const double when = now - (end - e.time);
    switch (e.kind) {
      case replay::EventKind::Tap:
        state.spacePressed = true;
        state.addTap(when);
        break;
      case replay::EventKind::Press:
        state.pointer = kPlayerPressPoint;
        state.pointerPressed = true;
        state.pointerHeld = true;
        holding_ = true;
        state.addTap(when);
        break;
      case replay::EventKind::Release:
        state.pointerReleased = true;
        state.pointerHeld = false;
        state.releaseTime = when;
        holding_ = false;
        break;
    }
  }
}

nlohmann::json replayReport(const replay::Replay& recorded) {
  nlohmann::json r;
  const auto& e = recorded.end;
  r["recorded"] = {{"result", e.result},
                   {"rate", e.rate},
                   {"stars", e.stars},
                   {"time", e.time},
                   {"position", e.position}};
  if (const MainLine* runner = MainLine::instance) {
    // Sampled at the recorded end time, not at the live run's own end, so both positions belong to
    // the same musical moment.
    const auto at = runner->positionAtMusic(e.time);
    double d2 = 0;
    for (size_t i = 0; i < 3; ++i) d2 += (at[i] - e.position[i]) * (at[i] - e.position[i]);
    r["position"] = at;
    r["position_error_mm"] = std::sqrt(d2) * 1000.0;
    r["time"] = runner->runTimeAtEnd();
  }
  return r;
}
