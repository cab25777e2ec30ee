// What the player did in this frame: the one input record behaviours read.
//
// Filled once per frame (step 1) by the active input source: the window's events or a scripted
// file. "Pressed"/"released" are edges within this frame; pointerHeld is the level.
//
// Event times are seconds on the app's event timeline (the `now` the frame loop hands to the
// sources; RunClock::timeOf turns them into run time). tapTimes holds one stamp per tap of the
// frame, in order; a source that cannot stamp its taps leaves it empty, and readers then take a
// tap as happening at the frame. releaseTime is NaN when the release was not stamped.
#pragma once

#include <limits>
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
  bool focusLost = false;           // the window lost the focus or was minimised this frame
  bool audioLost = false;           // the audio output device went away this frame
  std::vector<std::string> clicks;  // object paths clicked this frame (scripted input)
  std::vector<double> tapTimes;     // when each tap of this frame happened (event timeline)
  double releaseTime = std::numeric_limits<double>::quiet_NaN();

  // Records a tap (a press or Space) that happened at `when`.
  void addTap(double when) { tapTimes.push_back(when); }

  // A tap as the runner counts it: the pointer went down or Space was pressed.
  bool tapped() const { return pointerPressed || spacePressed; }

  void beginFrame() {
    pointerPressed = pointerReleased = spacePressed = escapePressed = enterPressed = false;
    focusLost = audioLost = false;
    clicks.clear();
    tapTimes.clear();
    releaseTime = std::numeric_limits<double>::quiet_NaN();
  }
};

}  // namespace bc
