#include "stagebuilder/floor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/geometry/obb.h"
#include "platform/math/easing.h"
#include "platform/math/euler.h"

namespace stagebuilder {

namespace {

// The physics' contact skin: boxes closer than this touch.
constexpr float kSkin = 0.02f;
// Sampling step of the checks, in seconds of music.
constexpr double kStep = 1.0 / 240;

bc::Obb obbOf(const Box& b) {
  return bc::Obb{b.center, b.size * 0.5f, bc::eulerToQuat(b.rotation)};
}

float radiusOf(const Box& b) {
  return glm::length(b.size) * 0.5f;
}

bc::Obb runnerAt(Vec3 floorPoint, Vec3 heading, float grow = 0) {
  const Vec3 half = kRunnerSize * 0.5f + Vec3(grow);
  // Resting on the floor: gravity sinks the box a little into it every step before it is lifted.
  return bc::Obb{floorPoint + Vec3(0, kRunnerSize.y * 0.5f - 0.01f, 0), half,
                 bc::eulerToQuat(heading)};
}

// Index of the first box the runner touches, or -1.
int touched(const std::vector<Box>& boxes, const bc::Obb& runner, float skin) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    if (glm::length(b.center - runner.center) > radiusOf(b) + 1.5f) continue;
    if (bc::overlaps(runner, obbOf(b), skin)) return static_cast<int>(i);
  }
  return -1;
}

bool touchesAny(const std::vector<Box>& boxes, const bc::Obb& runner, float skin) {
  return touched(boxes, runner, skin) >= 0;
}

std::string turnField(int k) {
  return "turns[" + std::to_string(k) + "]";
}

Box pieceFor(const Segment& seg, double length, float back, float front, const Floor& floor) {
  const float along = static_cast<float>(length) + back + front;
  const float mid = (static_cast<float>(length) + front - back) * 0.5f;
  return Box{seg.start + seg.forward * mid - Vec3(0, floor.thickness * 0.5f, 0),
             Vec3(floor.width, floor.thickness, along), seg.heading};
}

}  // namespace

bool onFloor(const Solids& solids, Vec3 floorPoint, Vec3 heading) {
  return touchesAny(solids.pieces, runnerAt(floorPoint, heading), kSkin);
}

Solids planSolids(Track& track) {
  const StageDescription& st = track.stage();
  const float half = st.floor.width * 0.5f;
  Solids out;

  // The door stands just before the Ending volume; the track moves along x so that the slide to
  // kDoorOpenX takes the door off the track.
  if (st.end.door) {
    out.doorTime = track.time(st.end.ending) - 0.1;
    const Pose p = track.poseAt(out.doorTime);
    const float targetX = kDoorOpenX - (st.end.door->width * 0.5f + half + 0.5f);
    track.shift(Vec3(targetX - p.position.x, 0, 0));
  }

  const auto& segs = track.segments();
  for (size_t i = 0; i < segs.size(); ++i) {
    const double end =
        i + 1 < segs.size() ? segs[i + 1].startDistance : track.distanceAt(track.endTime());
    const float back = i == 0 ? half + 1.0f : half;
    const float front = i + 1 < segs.size() ? half : 0.0f;
    Box piece = pieceFor(segs[i], end - segs[i].startDistance, back, front, st.floor);
    // Neighbours overlap in the corner square; a hair's difference in height keeps their top
    // faces from flickering into each other there. The car steps over it.
    if (i % 2) piece.center.y -= 0.01f;
    out.pieces.push_back(piece);
  }

  // The Wall volume: under everything, wide enough to catch any fall.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Box& b : out.pieces) {
    const float r = radiusOf(b);
    lo = glm::min(lo, b.center - Vec3(r));
    hi = glm::max(hi, b.center + Vec3(r));
  }
  const float margin = 40;
  const float top = st.start.y - st.floor.fallDepth;
  out.wall = Box{Vec3((lo.x + hi.x) * 0.5f, top - 0.5f, (lo.z + hi.z) * 0.5f),
                 Vec3(hi.x - lo.x + 2 * margin, 1, hi.z - lo.z + 2 * margin), Vec3(0)};

  for (const Obstacle& o : st.obstacles) {
    const Pose p = track.poseArriving(track.time(o.beat));
    const Vec3 right = bc::rightOf(bc::eulerToQuat(p.heading));
    out.obstacles.push_back(
        Box{p.position + right * o.side + p.forward * o.ahead + Vec3(0, o.size.y * 0.5f, 0), o.size,
            p.heading});
  }
  if (st.end.door) {
    const Pose p = track.poseAt(out.doorTime);
    const Door& d = *st.end.door;
    out.door =
        Box{p.position + Vec3(0, d.height * 0.5f, 0), Vec3(d.width, d.height, 0.3f), Vec3(0)};
  }

  // The correct run: always on some piece, never touching an obstacle or the door.
  const double trigger = track.time(st.end.trigger);
  for (double t = track.startTime(); t <= track.endTime() - 0.05; t += kStep) {
    const Pose p = track.poseAt(t);
    if (!touchesAny(out.pieces, runnerAt(p.position, p.heading), kSkin))
      throw DescriptionError("turns", "the floor leaves a gap under the runner at " +
                                          std::to_string(t) + " s (a corner too sharp?)");
    const bc::Obb wide = runnerAt(p.position, p.heading, 0.1f);
    for (size_t i = 0; i < out.obstacles.size(); ++i)
      if (bc::overlaps(wide, obbOf(out.obstacles[i]), kSkin))
        throw DescriptionError("obstacles[" + std::to_string(i) + "]",
                               "stands in the runner's path at " + std::to_string(t) + " s");
    if (out.door) {
      // The volume acts one frame after the runner crossed it.
      const double opened = (t - trigger - 1.0 / 60) / kDoorOpenTime;
      Box door = *out.door;
      if (opened > 0)
        door.center.x += (kDoorOpenX - door.center.x) *
                         bc::ease(bc::Ease::OutExpo, static_cast<float>(std::min(1.0, opened)));
      if (bc::overlaps(wide, obbOf(door), kSkin))
        throw DescriptionError("end.door",
                               "has not slid out of the way when the runner gets there; "
                               "leave more time between end.trigger and end.ending");
    }
  }

  // A missed turn: straight on past the corner, the runner must leave the floor soon and not
  // find it again before it has fallen below it.
  for (const TurnPoint& tp : track.turns()) {
    const Vec3 fwd = forwardOfHeading(tp.headingIn);
    const float limit = half + kRunnerSize.z * 0.5f + 0.25f;
    float leftAt = -1;
    for (float d = 0; d <= limit; d += 0.05f)
      if (!touchesAny(out.pieces, runnerAt(tp.position + fwd * d, tp.headingIn), kSkin)) {
        leftAt = d;
        break;
      }
    if (leftAt < 0)
      throw DescriptionError(turnField(tp.index),
                             "a runner that misses this turn stays on the floor (another piece of "
                             "the track lies straight ahead)");
    // Off the edge it falls under gravity while it keeps driving; until it is below the floor's
    // underside, meeting another piece would catch it.
    const float speed = static_cast<float>(track.speedAt(tp.time));
    const float clearDrop = kRunnerSize.y + st.floor.thickness + 0.05f;
    const float fallTime = std::sqrt(2 * clearDrop / 9.81f);
    for (float tau = 0; tau <= fallTime; tau += 1.0f / 240) {
      const float d = leftAt + speed * tau;
      bc::Obb box = runnerAt(tp.position + fwd * d, tp.headingIn);
      box.center.y -= 0.5f * 9.81f * tau * tau;
      const int hit = touched(out.pieces, box, 0);
      if (hit >= 0)
        throw DescriptionError(
            turnField(tp.index),
            "a runner that misses this turn lands " + std::to_string(d) +
                " further on, on the floor " +
                (hit == 0 ? std::string("of the start") : "after " + turnField(hit - 1)));
    }
  }
  return out;
}

}  // namespace stagebuilder
