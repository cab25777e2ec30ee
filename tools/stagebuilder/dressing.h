// The dressed world along the track, from the description's "dressing" block: theme props (copied
// templates) on terrain blocks on both sides at a steady rhythm, clear of every floor piece and of
// the end door's slide; the theme's particles around the car; the road's pulse on the beat.
#pragma once

#include "stagebuilder/floor.h"
#include "stagebuilder/scene_json.h"
#include "stagebuilder/set_pieces.h"
#include "stagebuilder/track.h"

namespace stagebuilder {

// A point of the run's path at track distance `s` (on the floor's top) and its segment.
struct PathPoint {
  Vec3 position{0};
  const Segment* segment = nullptr;
};
PathPoint pathAt(const Track& track, double s);

// Would a box (centre, half size, yaw of `heading`) stand on the track or in the door's way?
bool blocksTrack(const Solids& solids, Vec3 centre, Vec3 halfSize, Vec3 heading);

// "Dressing" (under the scene's Scenery): props and terrain, and "Particles" with ThemeParticles.
// An empty object without a dressing block.
scene::Json dressingObjects(const Track& track, const Solids& solids,
                            const TemplateSource& templates);

// The BeatPulse component for the Track object, or null without a pulse.
scene::Json beatPulse(const Track& track);

}  // namespace stagebuilder
