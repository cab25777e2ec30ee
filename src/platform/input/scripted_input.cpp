#include "platform/input/scripted_input.h"

namespace bc {

void ScriptedInput::sample(InputState& state, double now) {
  if (releasePending_) {
    state.pointerReleased = true;
    state.pointerHeld = false;
    releasePending_ = false;
  }
  while (next_ < events_.size() && events_[next_].seconds <= now + 1e-9) {
    const ScriptEvent& e = events_[next_++];
    switch (e.kind) {
      case ScriptEventKind::Down:
        state.pointerPressed = true;
        state.pointerHeld = true;
        break;
      case ScriptEventKind::Up:
        state.pointerReleased = true;
        state.pointerHeld = false;
        break;
      case ScriptEventKind::Tap:
        state.pointerPressed = true;
        state.pointerHeld = true;
        releasePending_ = true;
        break;
      case ScriptEventKind::Space:
        state.spacePressed = true;
        break;
      case ScriptEventKind::Escape:
        state.escapePressed = true;
        break;
      case ScriptEventKind::Enter:
        state.enterPressed = true;
        break;
      case ScriptEventKind::Click:
        state.clicks.push_back(e.arg);
        break;
    }
  }
}

}  // namespace bc
