/*
 * Turns a stage description and the music's beat times into the runner's path: straight segments
 * that meet at the taps, each with a start distance, a start time and a heading. Construction
 * fixes the start, change and end times, rejects bad timing, lays out segments and turns, then
 * checks the markers that need the finished path. Afterwards poses come from converting a time to
 * a distance and finding the segment that holds it, while the runner's state is rebuilt by
 * replaying the timed entries up to that moment. Bad input throws DescriptionError with the name
 * of the field.
 */
#include "stagebuilder/track.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/math/euler.h"

namespace stagebuilder {

namespace {

std::string seconds(double s) {
  std::ostringstream o;
  o.precision(3);
  o << std::fixed << s << " s";
  return o.str();
}

std::string indexed(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

}  // namespace

// Compares raw angles, so headings of 0 and 360 degrees count as different though they face the
// same way. The limit is on the squared length: the triples must lie within about 0.00001 of each
// other.
bool sameHeading(Vec3 a, Vec3 b) {
  // The runner's own test: squared distance of the Euler angles.
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

Vec3 forwardOfHeading(Vec3 euler) {
  return bc::forwardOf(bc::eulerToQuat(euler));
}

// The order matters: checkTimes reads startTime_, plan needs startTime_ and changeTime_ through
// distanceAt and relies on checkTimes having ordered the turns and modes, and checkMarkers reads
// the segments and turns that plan fills.
Track::Track(const StageDescription& stage, const BeatTimes& beats) : stage_(stage), beats_(beats) {
  startTime_ = time(stage_.startBeat);
  // With no speed change, infinity keeps speedAt and distanceAt on their first speed without a
  // special case.
  changeTime_ =
      stage_.speedChange ? time(*stage_.speedChange) : std::numeric_limits<double>::infinity();
  // The runway is added after the beat is converted, so it counts in seconds, not beats.
  endTime_ = time(stage_.end.ending) + stage_.end.runway;
  checkTimes();
  plan();
  checkMarkers();
}

double Track::speedAt(double t) const {
  return t >= changeTime_ ? kChangedSpeed : stage_.speed;
}

// Distance runs from the start time and is negative before it. With speed 10, a start at 1 s and a
// change at 3 s, time 4 gives 20 plus one second at kChangedSpeed. Both formulas agree at the
// change itself, so the path has no jump.
double Track::distanceAt(double t) const {
  if (t <= changeTime_) return stage_.speed * (t - startTime_);
  return stage_.speed * (changeTime_ - startTime_) + kChangedSpeed * (t - changeTime_);
}

// At the exact moment of a turn this gives the outgoing heading, because a segment that starts at
// s already counts. Times before the start extend the first segment backward, and times after the
// last turn extend the last one forward. It needs at least one segment, which plan adds first.
Pose Track::poseAt(double t) const {
  const double s = distanceAt(t);
  size_t i = 0;
  while (i + 1 < segments_.size() && segments_[i + 1].startDistance <= s) ++i;
  const Segment& seg = segments_[i];
  return Pose{seg.start + seg.forward * static_cast<float>(s - seg.startDistance), seg.heading,
              seg.forward, s};
}

// Differs from poseAt only at a corner: the strict comparison keeps the segment that leads into
// the turn. The position is the same, the heading is the incoming one. Equality can be relied on
// there, since plan stored the start distance from the same distanceAt call.
Pose Track::poseArriving(double t) const {
  const double s = distanceAt(t);
  size_t i = 0;
  while (i + 1 < segments_.size() && segments_[i + 1].startDistance < s) ++i;
  const Segment& seg = segments_[i];
  return Pose{seg.start + seg.forward * static_cast<float>(s - seg.startDistance), seg.heading,
              seg.forward, s};
}

// Gives the state just before anything timed exactly at t: every comparison is strict, so a tap at
// t still sees the old heading. Where several entries of a list have passed, the last one listed
// wins.
RunState Track::stateAt(double t) const {
  RunState r;
  r.speed = static_cast<float>(speedAt(t));
  r.cameraRotation = stage_.camera.rotation;
  r.cameraOffset = stage_.camera.offset;
  r.smoothTime = stage_.camera.smoothTime;
  for (const auto& m : stage_.modes)
    if (time(m.beat) < t) {
      r.keepForward = m.keepForward;
      r.changeVector = m.changeVector;
    }
  for (const auto& tl : stage_.tilts)
    if (time(tl.beat) < t) r.tilt = tl.angle;
  for (const auto& c : stage_.cameras)
    if (time(c.beat) < t) {
      r.cameraRotation = c.rotation;
      // A camera entry without an offset changes the rotation alone and keeps the earlier offset
      // and smooth time. One with an offset must also carry a smooth time, which is read here
      // without a check.
      if (c.offset) {
        r.cameraOffset = *c.offset;
        r.smoothTime = *c.smoothTime;
      }
    }
  r.heading = startHeading();
  r.nowForward = startHeading();
  for (const auto& turn : turns_)
    if (turn.time < t) {
      r.heading = turn.headingOut;
      // The toggle advances on every tap, whatever the mode, exactly as in plan. The two loops
      // must stay in step, or checkMarkers would judge checkpoints by a different state.
      r.nowForward = sameHeading(r.nowForward, firstHeading()) ? secondHeading() : firstHeading();
    }
  return r;
}

// Only places move. Distances, times and headings do not depend on where the track stands, and
// poses follow because they are computed from the segment starts.
void Track::shift(Vec3 by) {
  for (auto& s : segments_) s.start += by;
  for (auto& t : turns_) t.position += by;
}

// Times on their own: order, gaps, and every beat inside the music.
void Track::checkTimes() const {
  const double lastBeat = beats_.count() - 1;
  // Both ends are allowed: with 100 beats, beat 99 passes and 99.5 throws.
  auto inMusic = [&](double beat, const std::string& field) {
    if (beat > lastBeat)
      throw DescriptionError(field, "beat " + std::to_string(beat) +
                                        " is past the music's last beat (" +
                                        std::to_string(beats_.count() - 1) + ")");
    if (beat < stage_.startBeat) throw DescriptionError(field, "comes before the start beat");
  };
  // Checked ahead of the rest because the trigger's time bounds the turns and checkpoints below.
  inMusic(stage_.end.trigger, "end.trigger");
  inMusic(stage_.end.ending, "end.ending");
  const double triggerTime = time(stage_.end.trigger);

  // The start counts as a tap, so the first turn must keep the minimum gap from it as well.
  double previous = startTime_;
  for (size_t i = 0; i < stage_.turns.size(); ++i) {
    const std::string field = indexed("turns", i);
    inMusic(stage_.turns[i], field);
    const double t = time(stage_.turns[i]);
    // Tested before the gap, since a turn out of order would also fail that test, with a negative
    // gap in its message.
    if (t <= previous && i > 0) throw DescriptionError(field, "turns must be in time order");
    if (t - previous < kMinTapGap)
      throw DescriptionError(field,
                             seconds(t - previous) + " after the " +
                                 (i == 0 ? std::string("start tap") : indexed("turns", i - 1)) +
                                 "; taps need at least " + seconds(kMinTapGap));
    if (t > triggerTime - kVolumeLead)
      throw DescriptionError(field, "after the end trigger taps are ignored");
    previous = t;
  }
  // Every entry of a list of beat-timed things.
  auto inMusicAll = [&](const auto& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i) inMusic(list[i].beat, indexed(name, i) + ".beat");
  };
  inMusicAll(stage_.modes, "modes");
  inMusicAll(stage_.stars, "stars");
  inMusicAll(stage_.tilts, "tilts");
  inMusicAll(stage_.cameras, "cameras");
  inMusicAll(stage_.hints, "hints");
  inMusicAll(stage_.effects, "effects");
  inMusicAll(stage_.obstacles, "obstacles");
  for (size_t i = 0; i < stage_.slides.size(); ++i) {
    inMusic(stage_.slides[i].start, indexed("slides", i) + ".start");
    inMusic(stage_.slides[i].end, indexed("slides", i) + ".end");
  }
  for (size_t i = 0; i < stage_.checkpoints.size(); ++i) {
    inMusic(stage_.checkpoints[i], indexed("checkpoints", i) + ".beat");
    if (i > 0 && stage_.checkpoints[i] <= stage_.checkpoints[i - 1])
      throw DescriptionError(indexed("checkpoints", i) + ".beat",
                             "checkpoint 2 comes after checkpoint 1");
  }
  if (stage_.speedChange) inMusic(*stage_.speedChange, "speedChange.beat");
  // plan walks the modes with a cursor that does not go back, while stateAt takes the last listed
  // entry that has passed. Strict time order is what makes the two agree.
  for (size_t i = 1; i < stage_.modes.size(); ++i)
    if (stage_.modes[i].beat <= stage_.modes[i - 1].beat)
      throw DescriptionError(indexed("modes", i) + ".beat", "modes must be in time order");

  // Volumes that change what a tap does must act before the tap, in an earlier frame.
  auto awayFromTaps = [&](double beat, const std::string& field, const char* what) {
    const double t = time(beat);
    for (size_t k = 0; k < stage_.turns.size(); ++k) {
      // Measured both ways, so a volume just after a tap is refused as well as one just before it.
      const double d = std::fabs(time(stage_.turns[k]) - t);
      if (d < kVolumeLead)
        throw DescriptionError(field, std::string(what) + " " + seconds(d) + " from " +
                                          indexed("turns", k) + "; keep it at least " +
                                          seconds(kVolumeLead) + " from any turn");
    }
  };
  for (size_t i = 0; i < stage_.modes.size(); ++i)
    awayFromTaps(stage_.modes[i].beat, indexed("modes", i) + ".beat", "the mode switch acts");
  for (size_t i = 0; i < stage_.slides.size(); ++i) {
    awayFromTaps(stage_.slides[i].start, indexed("slides", i) + ".start", "the slide starts");
    awayFromTaps(stage_.slides[i].end, indexed("slides", i) + ".end", "the slide ends");
  }

  // A hint blocks taps from its volume until ShowTime has passed.
  for (size_t i = 0; i < stage_.hints.size(); ++i) {
    // The blocked window opens half a lead before the hint's beat. A hint at 10 s with a showTime
    // of 2 blocks from 10 minus half of kVolumeLead to 12 plus kVolumeLead, both ends included.
    const double from = time(stage_.hints[i].beat) - kVolumeLead / 2;
    const double to = time(stage_.hints[i].beat) + stage_.hints[i].showTime + kVolumeLead;
    for (size_t k = 0; k < stage_.turns.size(); ++k) {
      const double t = time(stage_.turns[k]);
      if (t >= from && t <= to)
        throw DescriptionError(indexed("hints", i),
                               "its sign blocks the tap of " + indexed("turns", k) + " (" +
                                   seconds(t - time(stage_.hints[i].beat)) +
                                   " after the hint; it blocks for showTime + " +
                                   seconds(kVolumeLead) + ")");
    }
  }

  // A slide: the press (which also turns the runner) comes within the hold window, then the
  // hold lasts to the end with no other turn.
  for (size_t i = 0; i < stage_.slides.size(); ++i) {
    const std::string field = indexed("slides", i);
    const double a = time(stage_.slides[i].start), b = time(stage_.slides[i].end);
    std::vector<size_t> inside;
    for (size_t k = 0; k < stage_.turns.size(); ++k) {
      const double t = time(stage_.turns[k]);
      // Turns on the edges are not counted, but awayFromTaps has already refused those.
      if (t > a && t < b) inside.push_back(k);
    }
    if (inside.empty())
      throw DescriptionError(
          field, "needs a turn inside it: the press that begins the hold turns the runner");
    if (inside.size() > 1)
      throw DescriptionError(field,
                             indexed("turns", inside[1]) +
                                 " falls inside the hold; only the press may turn in a slide");
    const double press = time(stage_.turns[inside[0]]) - a;
    if (press > kHoldWindow - kVolumeLead)
      throw DescriptionError(field, "the press (" + indexed("turns", inside[0]) + ") comes " +
                                        seconds(press) + " after the start; it must come within " +
                                        seconds(kHoldWindow - kVolumeLead));
    // Slides may touch: beats 10 to 14 and 14 to 18 pass, while 10 to 14 and 13 to 18 overlap.
    for (size_t j = 0; j < stage_.slides.size(); ++j)
      if (j != i && stage_.slides[j].start < stage_.slides[i].end &&
          stage_.slides[i].start < stage_.slides[j].end)
        throw DescriptionError(field, "overlaps " + indexed("slides", j));
  }

  for (size_t i = 0; i < stage_.checkpoints.size(); ++i) {
    const std::string field = indexed("checkpoints", i) + ".beat";
    const double t = time(stage_.checkpoints[i]);
    if (t - startTime_ < kMinTapGap) throw DescriptionError(field, "too close to the stage start");
    if (t > triggerTime) throw DescriptionError(field, "comes after the end trigger");
    for (const auto& s : stage_.slides)
      if (stage_.checkpoints[i] >= s.start && stage_.checkpoints[i] <= s.end)
        throw DescriptionError(field, "a checkpoint cannot stand inside a slide section");
    // A revived run starts with a tap here; the first turn must come after it.
    for (size_t k = 0; k < stage_.turns.size(); ++k) {
      // Signed, so turns well before the checkpoint pass. A turn is refused from just under
      // kVolumeLead before it to just under kMinTapGap after it.
      const double d = time(stage_.turns[k]) - t;
      if (d > -kVolumeLead && d < kMinTapGap)
        throw DescriptionError(field, indexed("turns", k) + " is " + seconds(d) +
                                          " from it; a revived run needs " + seconds(kMinTapGap) +
                                          " between its start tap and the first turn");
    }
  }
}

// Replays the turn rule over the beats and lays out the segments.
void Track::plan() {
  if (sameHeading(firstHeading(), secondHeading()))
    throw DescriptionError("headings", "the two headings a tap toggles between must differ");
  Vec3 heading = startHeading();
  Vec3 nowForward = heading;
  Vec3 position = stage_.start;
  // The opening segment at distance 0 keeps the list from being empty, even for a stage without
  // turns.
  segments_.push_back({0, startTime_, position, heading, forwardOfHeading(heading)});

  size_t mode = 0;
  bool keep = true;
  Vec3 changeVector{0};
  for (size_t k = 0; k < stage_.turns.size(); ++k) {
    const double t = time(stage_.turns[k]);
    // A mode set at the tap's own time waits for the next tap. If several fall between two taps,
    // the last one counts.
    while (mode < stage_.modes.size() && time(stage_.modes[mode].beat) < t) {
      keep = stage_.modes[mode].keepForward;
      changeVector = stage_.modes[mode].changeVector;
      ++mode;
    }
    const double s = distanceAt(t);
    const Segment& last = segments_.back();
    // The corner is found along the old segment, so this must come before the heading changes.
    position = last.start + last.forward * static_cast<float>(s - last.startDistance);

    const Vec3 before = heading;
    // Toggles even while keep is off. Starting on the first heading, two taps with keep off move
    // nowForward to the second and back; a third tap with keep on then faces the second heading,
    // wherever the runner was pointing.
    nowForward = sameHeading(nowForward, firstHeading()) ? secondHeading() : firstHeading();
    // With keep off, changeVector is added to the current Euler angles, so such turns build on one
    // another instead of switching between the two headings.
    if (keep)
      heading = nowForward;
    else
      heading = bc::quatToEuler(bc::eulerToQuat(heading)) + changeVector;
    const Vec3 fwd = forwardOfHeading(heading);
    // Compares directions, not angles, to catch triples that differ in numbers but face the same
    // way. For unit vectors 0.999 means a turn of less than about 2.6 degrees.
    if (glm::dot(fwd, forwardOfHeading(before)) > 0.999f)
      throw DescriptionError(
          indexed("turns", k),
          "this tap does not change the heading (the toggle lands on the heading "
          "the runner already has)");

    TurnPoint tp;
    tp.index = static_cast<int>(k);
    tp.beat = stage_.turns[k];
    tp.time = t;
    tp.position = position;
    tp.headingIn = before;
    tp.headingOut = heading;
    // At most one slide can match, because checkTimes refuses overlapping slides; it also allows a
    // single turn in each.
    for (const auto& sl : stage_.slides)
      if (tp.beat > sl.start && tp.beat < sl.end) {
        tp.hold = true;
        tp.holdEnd = time(sl.end);
      }
    turns_.push_back(tp);
    // Segments stay one ahead of turns: turn k ends segment k and begins segment k + 1 at the same
    // position.
    segments_.push_back({s, t, position, heading, fwd});
  }
}

// Markers that depend on the laid-out path.
void Track::checkMarkers() const {
  for (size_t i = 0; i < stage_.checkpoints.size(); ++i) {
    const RunState st = stateAt(time(stage_.checkpoints[i]));
    // The two can part after a tap made with keepForward off, and meet again at the next tap with
    // it on.
    if (!sameHeading(st.heading, st.nowForward))
      throw DescriptionError(indexed("checkpoints", i) + ".beat",
                             "the runner's heading here is not one of the two toggled headings; a "
                             "revived run could not face it");
  }
  // Stars must stay 0.4 inside either edge: on a floor 4 wide, side may run from -1.6 to 1.6.
  const float half = stage_.floor.width / 2;
  for (size_t i = 0; i < stage_.stars.size(); ++i)
    if (std::fabs(stage_.stars[i].side) > half - 0.4f)
      throw DescriptionError(indexed("stars", i) + ".side",
                             "a star this far out is off the runner's path (the floor is " +
                                 std::to_string(stage_.floor.width) + " wide)");
  if (stage_.guideSpacing) {
    // Gathered over the whole track, since each segment may be fine alone while two of them pull
    // opposite ways in x. The small tolerance absorbs rounding, so a heading straight along x does
    // not count as going back in z.
    bool towardPlusX = false, towardMinusX = false;
    for (const auto& seg : segments_) {
      if (seg.forward.z < -1e-3f)
        throw DescriptionError("guideLine",
                               "the guide line reveals markers ahead in +z; it needs a track that "
                               "never heads back toward -z");
      towardPlusX |= seg.forward.x > 1e-3f;
      towardMinusX |= seg.forward.x < -1e-3f;
    }
    if (towardPlusX && towardMinusX)
      throw DescriptionError("guideLine",
                             "the guide line needs a track that keeps to one side in x (+x or -x)");
  }
  if (stage_.end.door) {
    // The pose is taken at the ending, not at the trigger, so turns before it are already counted.
    // Heading along either +z or -z passes.
    const Pose p = poseAt(time(stage_.end.ending));
    if (std::fabs(p.forward.x) > 1e-3f)
      throw DescriptionError("end.door",
                             "the door slides along x; the track must run along z there");
  }
}

}  // namespace stagebuilder
