// What the player did in this frame: the one input record behaviours read.
//
// Filled once per frame (step 1) by the active input source: the window's events or a scripted
// file. "Pressed"/"released" are edges within this frame; pointerHeld is the level.
#pragma once

#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace bc {

struct InputState {
  bool pointerPressed = false;   // primary button / touch went down this frame
  bool pointerReleased = false;  // went up this frame
  bool pointerHeld = false;
  Vec2 pointer{0};  // canvas units (1080 x 1920 reference), y up
  bool spacePressed = false;
  bool escapePressed = false;
  bool enterPressed = false;        // presses the shown page's main button; never a tap
  bool quit = false;                // the window asked to close
  std::vector<std::string> clicks;  // object paths clicked this frame (scripted input)

  // A tap as the runner counts it: the pointer went down or Space was pressed.
  bool tapped() const { return pointerPressed || spacePressed; }

  void beginFrame() {
    pointerPressed = pointerReleased = spacePressed = escapePressed = enterPressed = false;
    clicks.clear();
  }
};

}  // namespace bc
