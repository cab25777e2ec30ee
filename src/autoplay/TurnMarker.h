// TurnMarker: where the runner must turn, for the autoplayer.
//
// The stage builder puts one on an empty object at every turn point of a stage (the point the
// runner reaches at the turn's beat). It does nothing in the run; the autoplayer reads the markers
// of the loaded scene to know where to tap. `turn` orders them along the track, `time` is the
// music time of the turn, and `hold` marks the press that begins a slide section's hold, which
// lasts to the music time `holdEnd`.
#pragma once

#include "platform/object/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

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

void registerAutoplayComponents(bc::ComponentRegistry& registry);
