/*
 * Replays a time-sorted list of script events into the per-frame input record. Each call first
 * settles what earlier frames left behind, a tap's release or a drag in progress, and then fires
 * every event that has come due. The cursor next_ only moves forward, so each event fires once.
 */
#include "platform/input/scripted_input.h"

namespace bc {

// (0, 0) becomes (-540, -960), and the middle of the canvas, (540, 960), becomes (0, 0).
Vec2 ScriptedInput::toPointer(double x, double y) {
  return {static_cast<float>(x) - kReferenceSize.x / 2,
          static_cast<float>(y) - kReferenceSize.y / 2};
}

// Sets the edge flags but does not reset them, so InputState::beginFrame has to run between two
// calls or old presses would show again.
void ScriptedInput::sample(InputState& state, double now) {
  // Comes before the event loop so that a new press due in this frame wins: pointerHeld then ends
  // true.
  if (releasePending_) {
    state.pointerReleased = true;
    state.pointerHeld = false;
    releasePending_ = false;
  }
  // A drag under way moves on before this frame's events, which may start the next one.
  if (drag_ && now > drag_->start + 1e-9) {
    // A drag from 2.0 s lasting 500 ms is at t = 0.5 when now is 2.25. Zero length counts as
    // complete and avoids dividing by zero.
    const double t = drag_->seconds > 0 ? (now - drag_->start) / drag_->seconds : 1.0;
    if (t >= 1.0 - 1e-9) {
      state.pointer = drag_->to;
      state.pointerReleased = true;
      state.pointerHeld = false;
      drag_.reset();
    } else {
      state.pointer = drag_->from + (drag_->to - drag_->from) * static_cast<float>(t);
    }
  }
  // The tolerance lets an event fire on the frame meant for it when summed frame times fall a hair
  // short. Two taps due in one frame share one pointerPressed but leave two stamps in tapTimes.
  while (next_ < events_.size() && events_[next_].seconds <= now + 1e-9) {
    const ScriptEvent& e = events_[next_++];
    switch (e.kind) {
      case ScriptEventKind::Down:
        state.pointerPressed = true;
        state.pointerHeld = true;
        state.addTap(e.seconds);
        break;
      case ScriptEventKind::Up:
        state.pointerReleased = true;
        state.pointerHeld = false;
        state.releaseTime = e.seconds;
        break;
      case ScriptEventKind::Tap:
        state.pointerPressed = true;
        state.pointerHeld = true;
        state.addTap(e.seconds);
        // The release waits for the next call, and finished() stays false until then.
        releasePending_ = true;
        break;
      case ScriptEventKind::Move:
        state.pointer = toPointer(e.values[0], e.values[1]);
        break;
      case ScriptEventKind::Drag:
        state.pointer = toPointer(e.values[0], e.values[1]);
        state.pointerPressed = true;
        state.pointerHeld = true;
        state.addTap(e.seconds);
        // Timed from the event's own seconds, so a drag lasts as written whatever the frame rate.
        drag_ = Drag{e.seconds, e.values[4] / 1000.0, state.pointer,
                     toPointer(e.values[2], e.values[3])};
        break;
      case ScriptEventKind::Space:
        state.spacePressed = true;
        state.addTap(e.seconds);
        break;
      case ScriptEventKind::Escape:
        state.escapePressed = true;
        break;
      case ScriptEventKind::Enter:
        state.enterPressed = true;
        break;
      case ScriptEventKind::Blur:
        state.focusLost = true;
        break;
      case ScriptEventKind::Click:
        state.clicks.push_back(e.arg);
        break;
      case ScriptEventKind::Ad:
        // Without a hook the event is still used up, with no effect.
        if (adHook_) adHook_(e.arg);
        break;
    }
  }
}

}  // namespace bc
