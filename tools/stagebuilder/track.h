// The track planner: where the runner is at every moment of the music.
//
// The runner moves along its own forward axis at MainLineSpeed (kChangedSpeed after the speed
// change) from the moment the first tap starts the music at the start beat; so the distance it has
// covered at music time t is the integral of the speed since then, and the turn on beat k happens
// at the point reached at the time of beat k. The planner replays the runner's turn rule (two
// absolute headings with KeepFoward, a fixed turn per tap without, the heading toggle in both) to
// find every segment, and it rejects descriptions the runner could not play: turns closer than a
// tap can be told apart, markers that would act in the same frame as a tap, hints that block a
// turn, slide sections whose press is not a turn, checkpoints the runner could not restart from.
#pragma once

#include <vector>

#include "stagebuilder/beat_times.h"
#include "stagebuilder/description.h"

namespace stagebuilder {

// Smallest time between two taps the player (and the autoplayer at 60 fps) can tell apart.
inline constexpr double kMinTapGap = 0.25;
// A volume acts in the physics step after the runner crossed it; keep volumes that change how a
// tap acts this far from any tap.
inline constexpr double kVolumeLead = 0.1;
// The runner must press within this time of entering a slide section (MainLine's hold listener).
inline constexpr double kHoldWindow = 0.8;

struct Segment {
  double startDistance = 0;
  double startTime = 0;
  Vec3 start{0};
  Vec3 heading{0};  // world Euler angles
  Vec3 forward{0, 0, 1};
};

struct TurnPoint {
  int index = 0;
  double beat = 0;
  double time = 0;
  Vec3 position{0};
  Vec3 headingIn{0}, headingOut{0};
  bool hold = false;   // the press that begins a slide section's hold
  double holdEnd = 0;  // with hold: music time at which the section ends
};

struct Pose {
  Vec3 position{0};
  Vec3 heading{0};
  Vec3 forward{0, 0, 1};
  double distance = 0;
};

// What the runner's members and the camera hold once every volume before a moment has acted.
struct RunState {
  bool keepForward = true;
  Vec3 changeVector{0};
  float speed = 0;
  Vec3 heading{0};
  Vec3 nowForward{0};
  float tilt = 0;
  Vec3 cameraRotation{0};
  Vec3 cameraOffset{0};
  float smoothTime = 0;
};

class Track {
 public:
  // Plans the path; throws DescriptionError naming the field that makes the stage unplayable.
  Track(const StageDescription& stage, const BeatTimes& beats);

  const StageDescription& stage() const { return stage_; }
  double time(double beat) const { return beats_.time(beat); }
  double startTime() const { return startTime_; }
  // Music time at which the straight runway after the Ending volume stops.
  double endTime() const { return endTime_; }
  double distanceAt(double t) const;
  double speedAt(double t) const;
  Pose poseAt(double t) const;
  // As poseAt, but at a turn's own moment the heading it arrives with.
  Pose poseArriving(double t) const;
  RunState stateAt(double t) const;

  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<TurnPoint>& turns() const { return turns_; }
  // Headings as the scene's runner holds them after its creation.
  Vec3 firstHeading() const { return stage_.heading1; }
  Vec3 secondHeading() const { return stage_.heading3 ? *stage_.heading3 : stage_.heading2; }
  Vec3 startHeading() const { return stage_.startOnFirst ? firstHeading() : secondHeading(); }
  // Moves the whole track (used to put the end door where EndingTrigger slides it).
  void shift(Vec3 by);

 private:
  void checkTimes() const;
  void plan();
  void checkMarkers() const;

  StageDescription stage_;
  BeatTimes beats_;
  double startTime_ = 0;
  double endTime_ = 0;
  double changeTime_ = 0;  // music time of the speed change, or +infinity
  std::vector<Segment> segments_;
  std::vector<TurnPoint> turns_;
};

bool sameHeading(Vec3 a, Vec3 b);
Vec3 forwardOfHeading(Vec3 euler);

}  // namespace stagebuilder
