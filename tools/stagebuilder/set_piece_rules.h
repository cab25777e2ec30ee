// What each scenery class of src/scenery does to its pieces once its volume is entered: which
// fields hold pieces, which targets are the author's and which the class fixes, how long and in
// which order they move. The times, distances and eases are the classes' own constants, read
// from their headers. The set-piece placement writes and checks the stage by these rules.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/easing.h"
#include "platform/math/vec.h"

namespace stagebuilder {

using bc::Ease;
using bc::Vec3;

// What a class does to the pieces of one of its fields, once its volume is entered.
enum class Kind {
  Static,     // shown, hidden or left alone: it stays where it stands
  MoveTo,     // to the author's target ("to"), written into the class's target field
  MoveFixed,  // to a world place fixed by the class, on the axes it sets
  MoveBy,     // by a step fixed by the class (or read from one of its fields)
  RotateTo,   // to a world rotation (the class's own, or the author's "toRotation")
  Fall,       // gravity switched on: down to the ground
  Follow,     // the bird: flies above and behind the car, never through it
  PingPong,   // an ambient loop from the load on: there and back for ever
};

struct Role {
  const char* field;
  Kind kind = Kind::Static;
  bool list = false;
  bool optional = false;
  Vec3 fixedAt{0};                                 // MoveFixed: the world place
  std::array<bool, 3> fixes{false, false, false};  // ... on these axes
  Vec3 by{0};                                      // MoveBy, PingPong (local)
  const char* byHeightField = nullptr;             // MoveBy: the rise is this field
  float time = 0;
  const char* timeField = nullptr;  // the duration is this field (seconds)
  float delay = 0;
  float interval = 0;  // sequences: piece j starts j intervals after the entry
  Ease ease = Ease::Linear;
  const char* target = nullptr;  // MoveTo / RotateTo: the field that takes the author's target
  bool heightTarget = false;     // ... a height only
  const char* rotationTarget = nullptr;  // a turn at the same time (Stage0showTrigger3)
  Vec3 fixedRotation{0};                 // RotateTo without a target field
  bool alternate = false;                // odd pieces move the other way
};

struct ClassRule {
  const char* name;
  bool onPiece = false;       // the script sits on its piece (ambient loops): no volume
  bool localLoop = false;     // the loop target is local: the piece sits under an anchor
  bool squareVolume = false;  // the volume turns about y: square so it always spans the track
  std::vector<Role> roles;
  std::vector<std::pair<const char*, const char*>> references;  // field, path set by the builder
};

// The rule of a scenery class; null for a name that is no scenery class.
const ClassRule* ruleOf(const std::string& name);
// A piece the class leaves where it stands (shown, hidden or only referenced).
Role still(const char* field, bool optional = false);

}  // namespace stagebuilder
