// The checks of the set pieces: every motion replayed against the runner's path. No piece may
// cross the space above the floor where the runner is at that moment, on a run from the start or
// from either checkpoint; a falling piece must fall beside the floor. Pieces that a run from a
// checkpoint would meet in their unmoved state go under the groups MainLineInit hides (or fail,
// when their entry says "keep"). Also the boxes the checks use.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "stagebuilder/floor.h"
#include "stagebuilder/scene_json.h"
#include "stagebuilder/set_piece_rules.h"
#include "stagebuilder/track.h"

namespace stagebuilder {

struct Aabb {
  Vec3 lo{std::numeric_limits<float>::max()};
  Vec3 hi{-std::numeric_limits<float>::max()};
  void add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  void add(const Aabb& b) {
    add(b.lo);
    add(b.hi);
  }
  bool empty() const { return lo.x > hi.x; }
  Vec3 center() const { return (lo + hi) * 0.5f; }
  Vec3 half() const { return (hi - lo) * 0.5f; }
};

// Bounds of every mesh in a tree, in the frame of the tree's parent.
void meshBounds(const scene::Json& o, const glm::mat4& parent, Aabb& out);
Aabb worldBox(const Aabb& local, Vec3 at, Vec3 rotation);

// A placed piece: its scene object and the motion its class gives it.
struct Piece {
  std::string where;  // field path for messages
  std::string name;
  scene::Json object;  // the wrapper (the object the script references), its visual inside
  std::optional<scene::Json> anchor;  // local loops: the wrapper sits in this anchor
  Aabb local;                         // the visual's bounds in the wrapper's frame
  Vec3 start{0}, end{0};              // wrapper world positions
  Vec3 rotStart{0}, rotEnd{0};        // wrapper world rotations
  Kind kind = Kind::Static;
  bool turnsWhileMoving = false;
  double moveAt = 0;  // music time at which its motion starts (volume entry + delay)
  float duration = 0;
  Ease ease = Ease::Linear;
  double volumeTime = 0;  // -infinity: moves from the load on (ambient)
  std::string revive = "auto";
  int group = 0;   // 0 shown at every checkpoint, 1 hidden from checkpoint 1 on, 2 at checkpoint 2
  int entry = -1;  // the index of its setPieces entry; -1 for the builder's own pieces
  bool drawn = true;  // it has a mesh (not only a light or a hidden holder)
};

// The space above the floor that the car takes: no piece may enter it while the runner is there.
inline constexpr Vec3 kCarClearance{1.0f, 1.0f, 1.6f};

// The view rule: each entry's pieces, over their moment (the motion and a second after it; the
// 4 s after the volume for pieces that are only shown; the whole run for ambient loops), must be
// on screen for at least this long together, seen from the follow camera of a run from the start.
inline constexpr double kMinTimeInView = 1.0;

// Checks every piece and sets the groups of those a checkpoint run would meet unmoved; throws
// DescriptionError naming the piece's field, or "set piece N" for an entry never in view.
void checkPieces(const Track& track, const Solids& solids, std::vector<Piece>& pieces);

// The seconds an entry's pieces are on screen during their moments (for reports and the rule).
std::vector<double> timeInView(const Track& track, const Solids& solids,
                               const std::vector<Piece>& pieces, size_t entries);

}  // namespace stagebuilder
