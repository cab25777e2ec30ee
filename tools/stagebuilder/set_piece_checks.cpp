#include "stagebuilder/set_piece_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/geometry/obb.h"
#include "platform/math/euler.h"
#include "platform/math/smooth_damp.h"
#include "stagebuilder/camera_path.h"

namespace stagebuilder {

namespace {

using SJ = scene::Json;

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw DescriptionError(path, reason);
}

// The unit extents of a primitive mesh (see platform/render/primitive_mesh.h).
Aabb meshExtents(const std::string& mesh) {
  Aabb b;
  if (mesh == "plane") {
    b.add(Vec3(-5, 0, -5));
    b.add(Vec3(5, 0, 5));
  } else if (mesh == "cylinder" || mesh == "capsule") {
    b.add(Vec3(-0.5f, -1, -0.5f));
    b.add(Vec3(0.5f, 1, 0.5f));
  } else {
    b.add(Vec3(-0.5f));
    b.add(Vec3(0.5f));
  }
  return b;
}

glm::mat4 transformOf(const SJ& o) {
  const auto v = [&](const char* k, Vec3 d) {
    return o.contains(k) ? Vec3(o[k][0].get<float>(), o[k][1].get<float>(), o[k][2].get<float>())
                         : d;
  };
  return glm::translate(glm::mat4(1), v("position", Vec3(0))) *
         glm::mat4_cast(bc::eulerToQuat(v("rotation", Vec3(0)))) *
         glm::scale(glm::mat4(1), v("scale", Vec3(1)));
}

// Every place the piece can take while it turns about its origin.
Aabb sweptTurn(const Aabb& local, Vec3 at) {
  float r = 0;
  for (int i = 0; i < 8; ++i)
    r = std::max(r,
                 glm::length(Vec3(i & 1 ? local.hi.x : local.lo.x, i & 2 ? local.hi.y : local.lo.y,
                                  i & 4 ? local.hi.z : local.lo.z)));
  Aabb out;
  out.add(at - Vec3(r));
  out.add(at + Vec3(r));
  return out;
}

class PieceChecker {
 public:
  PieceChecker(const Track& track, const Solids& solids, std::vector<Piece>& pieces)
      : track_(track), solids_(solids), st_(track.stage()), pieces_(pieces) {
    wallTop_ = solids.wall.center.y + solids.wall.size.y * 0.5f;
  }

  // Where a piece is at a music time, on a run whose volumes from `triggeredFrom` on are entered.
  std::optional<Aabb> boxAt(const Piece& p, double t, bool triggered) const {
    const Aabb startBox = worldBox(p.local, p.start, p.rotStart);
    if (p.kind == Kind::Follow) return std::nullopt;  // high above and behind the car
    if (p.kind == Kind::PingPong) {
      Aabb b = startBox;
      b.add(worldBox(p.local, p.end, p.rotEnd));
      return b;
    }
    if (!triggered || p.kind == Kind::Static) return startBox;
    // The volume acts in the physics step after the runner crossed it.
    const double u = (t - p.moveAt - 1.0 / 60) / std::max(1e-6f, p.duration);
    if (u < 0) return startBox;
    if (p.kind == Kind::Fall) {
      Aabb b = startBox;
      b.lo.y = wallTop_;
      return b;
    }
    const float k = bc::ease(p.ease, static_cast<float>(std::min(1.0, u)));
    const Vec3 at = p.start + (p.end - p.start) * k;
    if (u < 1 && (p.kind == Kind::RotateTo || p.turnsWhileMoving)) return sweptTurn(p.local, at);
    return worldBox(p.local, at, u < 1 ? p.rotStart : p.rotEnd);
  }

  // A piece's moment: its motion and a second of its result; the 4 s after its volume for a piece
  // only shown or followed; the whole run for an ambient loop.
  std::pair<double, double> momentOf(const Piece& p) const {
    if (!std::isfinite(p.volumeTime)) return {track_.startTime(), track_.endTime()};
    if (p.kind == Kind::Static || p.kind == Kind::Follow) return {p.volumeTime, p.volumeTime + 4};
    double motion = p.duration;
    if (p.kind == Kind::Fall) {
      const Aabb b = worldBox(p.local, p.start, p.rotStart);
      motion = std::sqrt(2 * std::max(0.0f, b.lo.y - wallTop_) / 9.81);
    }
    return {p.moveAt, p.moveAt + motion + 1};
  }

  // Where the player sees a piece at a moment of a run from the start: a loop where its leg has
  // taken it, a stone where its fall has, the bird where its flight after the car has.
  Aabb seenBoxAt(const Piece& p, double t) const {
    const double since = t - p.moveAt - 1.0 / 60;
    switch (p.kind) {
      case Kind::PingPong: {
        const double u =
            std::fmod(std::max(0.0, t - track_.startTime()) / std::max(1e-3f, p.duration), 2.0);
        const auto k = static_cast<float>(u < 1 ? u : 2 - u);
        return worldBox(p.local, p.start + (p.end - p.start) * k, p.rotStart);
      }
      case Kind::Fall: {
        Aabb b = worldBox(p.local, p.start, p.rotStart);
        const float drop = since > 0 ? static_cast<float>(0.5 * 9.81 * since * since) : 0;
        const float d = std::min(drop, b.lo.y - wallTop_);
        b.lo.y -= d;
        b.hi.y -= d;
        return b;
      }
      case Kind::Follow: {
        // The bird glides toward a point above and ahead of the car until it is ahead of it.
        Vec3 bird = p.start, velocity(0);
        const Vec3 height(-5, 15, 10);
        for (double s = p.volumeTime + 1.0 / 60; s <= t; s += 1.0 / 60) {
          const Vec3 car = track_.poseAt(s).position;
          if (bird.z > car.z) break;
          bird = bc::smoothDamp(bird, car + height, velocity, 2, 1.0f / 60);
        }
        return worldBox(p.local, bird, p.rotStart);
      }
      default:
        return *boxAt(p, t, true);
    }
  }

  // On screen: a quarter of the points of a 3 x 3 x 3 grid over the box inside the view, or (a
  // piece larger than the view) the box behind a tenth of the screen.
  static bool onScreen(const CameraPath& camera, double t, const Aabb& box) {
    if (camera.coverage(t, box.lo, box.hi) >= 0.1f) return true;
    int inside = 0;
    for (int i = 0; i < 27; ++i) {
      const Vec3 f(static_cast<float>(i % 3), static_cast<float>(i / 3 % 3),
                   static_cast<float>(i / 9));
      if (camera.sees(t, box.lo + (box.hi - box.lo) * (f * 0.5f))) ++inside;
    }
    return inside * 4 >= 27;
  }

  // The first time a piece stands where the car is, on a run starting at `from`.
  std::optional<double> clash(const Piece& p, double from, bool triggered) const {
    const Vec3 half = kCarClearance * 0.5f;
    for (double t = from; t <= track_.endTime() - 0.05; t += 1.0 / 120) {
      const auto box = boxAt(p, t, triggered && p.volumeTime >= from);
      if (!box) return std::nullopt;
      const Pose pose = track_.poseAt(t);
      const Vec3 c = box->center(), h = box->half();
      if (glm::length(c - pose.position) > glm::length(h) + glm::length(half) + 0.1f) continue;
      // Above the floor's top: flush floor tiles and pieces below it pass.
      const bc::Obb car{pose.position + Vec3(0, 0.05f + half.y, 0), half,
                        bc::eulerToQuat(pose.heading)};
      if (bc::overlaps(car, bc::Obb{c, h, bc::Quat(1, 0, 0, 0)})) return t;
    }
    return std::nullopt;
  }

  // Seconds on screen per entry during its pieces' moments; -1 for an entry without a drawn piece.
  std::vector<double> timeInView() const {
    size_t entries = 0;
    for (const Piece& p : pieces_)
      if (p.entry >= 0) entries = std::max(entries, static_cast<size_t>(p.entry) + 1);
    std::vector<double> out(entries, -1);
    const CameraPath camera(track_);
    constexpr double kStep = 1.0 / 30;
    for (size_t e = 0; e < entries; ++e) {
      double from = std::numeric_limits<double>::max(), to = -from;
      for (const Piece& p : pieces_)
        if (p.entry == static_cast<int>(e) && p.drawn) {
          const auto [a, b] = momentOf(p);
          from = std::min(from, a);
          to = std::max(to, b);
        }
      if (from > to) continue;
      out[e] = 0;
      for (double t = from; t <= to; t += kStep) {
        bool any = false;
        for (const Piece& p : pieces_) {
          if (p.entry != static_cast<int>(e) || !p.drawn) continue;
          const auto [a, b] = momentOf(p);
          if (t < a || t > b) continue;
          if ((any = onScreen(camera, t, seenBoxAt(p, t)))) break;
        }
        if (any) out[e] += kStep;
      }
    }
    return out;
  }

  void check() {
    auto seconds = [](double t) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f s", t);
      return std::string(buf);
    };
    for (Piece& p : pieces_) {
      if (p.kind == Kind::Fall)
        for (const Box& floor : solids_.pieces) {
          Aabb column = worldBox(p.local, p.start, p.rotStart);
          column.lo.y = wallTop_;
          if (bc::overlaps(
                  bc::Obb{column.center(), column.half(), bc::Quat(1, 0, 0, 0)},
                  bc::Obb{floor.center, floor.size * 0.5f, bc::eulerToQuat(floor.rotation)}))
            fail(p.where, "a falling piece must fall beside the floor, not onto it");
        }
      if (auto t = clash(p, track_.startTime(), true))
        fail(p.where, "stands in the runner's way at " + seconds(*t) + " of the music");
    }
    const std::vector<double> seen = timeInView();
    for (size_t i = 0; i < seen.size(); ++i)
      if (seen[i] >= 0 && seen[i] < kMinTimeInView)
        fail("set piece " + std::to_string(i), "never in view");
    // Runs from a checkpoint leave the volumes behind it unentered: what their pieces would block
    // is hidden by MainLineInit.
    for (size_t k = 0; k < st_.checkpoints.size(); ++k) {
      const double from = track_.time(st_.checkpoints[k]);
      const int group = static_cast<int>(k) + 1;
      for (Piece& p : pieces_) {
        if (p.volumeTime >= from || (p.group != 0 && p.group <= group)) continue;
        if (p.revive == "hide") {
          p.group = group;
          continue;
        }
        if (auto t = clash(p, from, true)) {
          if (p.revive == "keep")
            fail(p.where, "a run from checkpoint " + std::to_string(group) +
                              " meets it unmoved at " + seconds(*t));
          p.group = group;
        }
      }
    }
  }

 private:
  const Track& track_;
  const Solids& solids_;
  const StageDescription& st_;
  std::vector<Piece>& pieces_;
  float wallTop_ = 0;
};

}  // namespace

void meshBounds(const SJ& o, const glm::mat4& parent, Aabb& out) {
  const glm::mat4 m = parent * transformOf(o);
  if (o.contains("components"))
    for (const SJ& c : o["components"])
      if (c["class"] == "MeshRenderer") {
        const Aabb e = meshExtents(c.value("mesh", "cube"));
        for (int i = 0; i < 8; ++i) {
          const Vec3 corner(i & 1 ? e.hi.x : e.lo.x, i & 2 ? e.hi.y : e.lo.y,
                            i & 4 ? e.hi.z : e.lo.z);
          out.add(Vec3(m * glm::vec4(corner, 1)));
        }
      }
  if (o.contains("children"))
    for (const SJ& ch : o["children"]) meshBounds(ch, m, out);
}

Aabb worldBox(const Aabb& local, Vec3 at, Vec3 rotation) {
  const bc::Quat q = bc::eulerToQuat(rotation);
  Aabb out;
  for (int i = 0; i < 8; ++i)
    out.add(at + q * Vec3(i & 1 ? local.hi.x : local.lo.x, i & 2 ? local.hi.y : local.lo.y,
                          i & 4 ? local.hi.z : local.lo.z));
  return out;
}

void checkPieces(const Track& track, const Solids& solids, std::vector<Piece>& pieces) {
  PieceChecker(track, solids, pieces).check();
}

std::vector<double> timeInView(const Track& track, const Solids& solids,
                               const std::vector<Piece>& pieces, size_t entries) {
  auto copy = pieces;
  std::vector<double> out = PieceChecker(track, solids, copy).timeInView();
  out.resize(std::max(out.size(), entries), -1);
  return out;
}

}  // namespace stagebuilder
