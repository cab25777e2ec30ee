// TurnMarker: where the runner must turn.
//
// The stage builder puts one on an empty object at every turn point of a stage (the point the
// runner reaches at the turn's beat). The autoplayer reads the markers of the loaded scene to know
// where to tap, and the runner reads their times to know how early or late each tap was. `turn`
// orders them along the track, `time` is the music time of the turn (without the timing offset),
// and `hold` marks the press that begins a slide section's hold, which lasts to the music time
// `holdEnd`.
#pragma once

#include "platform/object/component.h"
#include "platform/scene/fields.h"

class TurnMarker : public bc::Component {
 public:
  int turn = 0;
  float time = 0;
  bool hold = false;
  float holdEnd = 0;

  static void describe(bc::Fields<TurnMarker>& f) {
    f("turn", &TurnMarker::turn)("time", &TurnMarker::time)("hold", &TurnMarker::hold)(
        "holdEnd", &TurnMarker::holdEnd);
  }
};
