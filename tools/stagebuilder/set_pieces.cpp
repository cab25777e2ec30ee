/*
 * Turns the stage description's set pieces, spectrum bars and sky into scene objects. Each entry
 * names a scenery class, and a table of rules says how that class moves the pieces in its fields.
 * From the rule, Placer works out each piece's start, end and timing, and builds its object along
 * with the trigger volume that carries the script. It then replays the runner's path from the
 * start and from each checkpoint to find pieces in the way. That check chooses the group a piece
 * is hidden with, so references between objects stay placeholders until it has run.
 */
#include "stagebuilder/set_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/geometry/obb.h"
#include "platform/math/easing.h"
#include "platform/math/euler.h"

namespace stagebuilder {

namespace {

using SJ = scene::Json;
using bc::Ease;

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

// Describes how a class treats the piece or list of pieces in one field. The time here is only the
// default: when timeField is set and the entry gives that field, the field's value replaces it.
// Lists must be given as arrays and single roles as one piece, or place() rejects the entry.
struct Role {
  const char* field;
  Kind kind = Kind::Static;
  bool list = false;
  bool optional = false;
  Vec3 fixedAt{0};                    // MoveFixed: the world place
  std::array<bool, 3> fixes{false, false, false};  // ... on these axes
  Vec3 by{0};                         // MoveBy, PingPong (local)
  const char* byHeightField = nullptr;  // MoveBy: the rise is this field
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

// The table fills this struct by position, so the three flags must keep their order; swapping two
// would still compile and quietly change how a class is placed. Roles are worked through in the
// listed order, which is also the order their pieces are created in.
struct ClassRule {
  const char* name;
  bool onPiece = false;       // the script sits on its piece (ambient loops): no volume
  bool localLoop = false;     // the loop target is local: the piece sits under an anchor
  bool squareVolume = false;  // the volume turns about y: square so it always spans the track
  std::vector<Role> roles;
  std::vector<std::pair<const char*, const char*>> references;  // field, path set by the builder
};

// The axes flags say which coordinates the class overwrites. The others keep the value the piece
// starts with, and piece() refuses a target that would change them.
Role fixedMove(const char* f, Vec3 at, std::array<bool, 3> axes, float time, Ease e = Ease::Linear) {
  Role r{f, Kind::MoveFixed};
  r.fixedAt = at;
  r.fixes = axes;
  r.time = time;
  r.ease = e;
  return r;
}
// Moves to a world height and leaves x and z alone. The interval also decides the shape of the
// field: above zero it is a list whose pieces start one after another, at zero it is a single
// piece. So a height of 14 in 2 s is one piece, while 0.28 in 0.7 s with interval 1.5 is a list.
Role height(const char* f, float h, float time, float interval = 0) {
  Role r = fixedMove(f, Vec3(0, h, 0), {false, true, false}, time);
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
// A time of 0 together with a timeField means the duration comes from the entry's fields; if the
// field is left out, the piece counts as arriving at once.
Role moveTo(const char* f, const char* target, float time, const char* timeField = nullptr,
            Ease e = Ease::Linear) {
  Role r{f, Kind::MoveTo};
  r.target = target;
  r.time = time;
  r.timeField = timeField;
  r.ease = e;
  return r;
}
Role moveBy(const char* f, Vec3 by, float time) {
  Role r{f, Kind::MoveBy};
  r.by = by;
  r.time = time;
  return r;
}
// As with height(), a positive interval makes the field a list. The rotation is an absolute world
// rotation, so the track's heading is not added to it.
Role rotateTo(const char* f, Vec3 to, float time, Ease e, float interval = 0) {
  Role r{f, Kind::RotateTo};
  r.fixedRotation = to;
  r.time = time;
  r.ease = e;
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
Role still(const char* f, bool optional = false) {
  Role r{f, Kind::Static};
  r.optional = optional;
  return r;
}
Role optionalRole(Role r) {
  r.optional = true;
  return r;
}

// Every class of src/scenery, with what its entry does (the behaviour of the scripts).
const std::vector<ClassRule>& classRules() {
  // Built once, on first use, and never changed afterwards, so the references and pointers handed
  // out by classRules() and ruleOf() stay valid for the rest of the program.
  static const std::vector<ClassRule> rules = [] {
    std::vector<ClassRule> v;
    const std::array<bool, 3> xyz{true, true, true}, xz{true, false, true}, z{false, false, true};
    v.push_back({"GameObjMoveManager", false, false, false,
                 {optionalRole(moveTo("MoveObj", "TargetVector", 0, "overTime"))}});
    {
      Role r{"RoationObj", Kind::RotateTo};
      r.target = "TargetVector";
      r.timeField = "RunTime";
      r.ease = Ease::InOutQuad;
      v.push_back({"GameObjRoationManager", false, false, false, {r}});
    }
    v.push_back({"LightSwitchManager", false, false, false, {}, {{"MainLight", "/Sun"}}});
    v.push_back({"Stage0ShowTrigger", false, false, false,
                 {rotateTo("ShowObj", Vec3(0), 2.5f, Ease::InOutQuad)}});
    {
      Role l = fixedMove("ShowObjL", Vec3(0), xz, 2);
      l.timeField = "RunTime";
      // Copied after timeField is set, so both halves share the fixed place, the axes and the
      // duration, and differ only in their field.
      Role r = l;
      r.field = "ShowObjR";
      v.push_back({"Stage0showTrigger2", false, false, false, {l, r}});
    }
    {
      Role r = moveTo("ObjList", "ObjTargetList", 12);
      r.list = true;
      // Pieces start one sixtieth of a second apart, so piece 30 sets off half a second after the
      // entry. Targets and rotations go into two parallel lists, one element per piece.
      r.interval = 1.0f / 60;
      r.rotationTarget = "ObjTargetRoateList";
      v.push_back({"Stage0showTrigger3", false, false, false, {r}});
    }
    {
      Role base = still("baseObj");
      Role dis = still("DisObj");
      Role snow = still("SnowObj");
      v.push_back({"Stage0showTrigger4", false, false, false,
                   {snow, dis, fixedMove("LObj", Vec3(0), xyz, 0.5f),
                    fixedMove("RObj", Vec3(0), xyz, 0.5f), base}});
    }
    v.push_back({"Stage0showTrigger5", false, false, false,
                 {moveTo("Obj1", "obj1TargetVecotr", 1), moveTo("Obj2", "obj2TargetVecotr", 1)}});
    // Declared as MoveTo so that an author's "to" is accepted, although this class alone may go
    // without one. piece() writes addHeight as a single number rather than a position.
    v.push_back({"Stage2IceFloatManager", false, false, false,
                 {moveTo("IceObject", "addHeight", 0, "overTime")}});  // special-cased below
    v.push_back({"Stage2MovingFloorM1", false, false, false,
                 {moveBy("obj1", Vec3(7, 0, 0), 3), moveBy("obj2", Vec3(0, 0, -6), 1.5f),
                  moveBy("fishesObj", Vec3(50, 0, 0), 6.4f)}});
    {
      std::vector<Role> walls;
      const char* objs[] = {"FloorObj", "FloorObj2", "FloorObj3"};
      const char* tos[] = {"ToHeight", "ToHeight2", "ToHeight3"};
      const char* times[] = {"AniTime", "AniTime2", "AniTime3"};
      for (int i = 0; i < 3; ++i) {
        Role r = moveTo(objs[i], tos[i], 0, times[i]);
        // Only the target's height is written to the field, and the piece keeps its own x and z.
        // The first wall is required, the other two are optional.
        r.heightTarget = true;
        r.optional = i > 0;
        walls.push_back(r);
      }
      v.push_back({"Stage32AniWallsManager", false, false, false, walls});
    }
    v.push_back({"Stage3FloorTrigger", false, false, false, {height("floorObj", 14, 2)}});
    {
      Role r = moveBy("MountainsObj", Vec3(0), 0);
      // The step starts at zero and piece() replaces its y with targetHeight, or with 0 when the
      // entry does not give that field.
      r.byHeightField = "targetHeight";
      r.timeField = "runTime";
      v.push_back({"Stage3MountainTrigger", false, false, false, {r}});
    }
    v.push_back({"Stage3SnowTrigger", false, false, false,
                 {rotateTo("SnowManObjHat", Vec3(0, 0, 30), 0.3f, Ease::Linear)}});
    v.push_back({"Stage3TreeTrigger", false, false, false, {moveBy("treeObj", Vec3(0, 3, 0), 0.2f)}});
    v.push_back({"Stage4BoatManager", false, false, false,
                 {moveTo("BoatObj", "TargetLocationVector", 0, "MoveTime")}});
    v.push_back({"Stage6ObjHMoveManager", false, false, false,
                 {optionalRole(moveTo("Move1Obj", "Target1Vector", 0, "overTime")),
                  optionalRole(moveTo("Move2Obj", "Target2Vector", 0, "overTime")),
                  optionalRole(moveTo("Move3Obj", "Target3Vector", 0, "overTime"))}});
    v.push_back({"Stage8TrainStayTrigger", false, false, false,
                 {moveTo("TrainObj", "TargetVector", 0.7f, nullptr, Ease::InOutQuad)}});
    v.push_back({"FloorController", false, false, false, {height("MovingFloorList", 0.28f, 0.7f, 1.5f)}});
    v.push_back({"DroppingController", false, false, false, {height("DroppingShowList", 5, 0.4f, 0.2f)}});
    {
      Role r = moveBy("FishesList", Vec3(0, 0, 50), 3);
      r.list = true;
      r.interval = 2;
      // Odd pieces take the step backwards: piece 0 moves 50 along +z from the entry on, and piece
      // 1 moves 50 along -z from 2 s later.
      r.alternate = true;
      v.push_back({"Stage2FishesManager", false, false, false, {r}});
    }
    v.push_back({"Stage32FloorsFallManager", false, false, false, {height("floorList", -100, 1, 0.2f)}});
    {
      Role r = moveTo("FloorShowList", "targetVectorList", 0.5f);
      r.list = true;
      r.interval = 0.2f;
      v.push_back({"Stage4FloorController", false, false, false, {r}});
    }
    v.push_back({"Stage8RotationFloorManager", false, false, false,
                 {rotateTo("MovingFloorList", Vec3(0), 0.2f, Ease::InOutQuad, 0.5f)}});
    v.push_back({"Stage3ShowTrigger", false, false, false,
                 {height("MovingShowList", 6, 1.5f, 2), height("DownFloor", -300, 2), still("UpFloor")}});
    v.push_back({"FogController", false, false, false, {}});
    v.push_back({"FogTransferManager", false, false, false, {}});
    v.push_back({"Stage3EndEnvirTrigger", false, false, false, {}, {{"mainLight", "/Sun"}}});
    v.push_back({"Stage4SwitchLightManager", false, false, false, {still("DisObj")}, {{"MainLight", "/Sun"}}});
    v.push_back({"Stage4FianlFXManager", false, false, false, {}, {{"MainLight", "/Sun"}}});
    v.push_back({"DoorKeyController", false, false, false,
                 {fixedMove("Door", Vec3(0, 0, 150), z, 2, Ease::OutExpo)}});
    // The last flag asks for a square volume, since this one turns about y: a thin slab turned by
    // 90 degrees would no longer reach across the track.
    v.push_back({"TrainKeyController", false, false, true,
                 {fixedMove("Train", Vec3(0, 0, 304), z, 4, Ease::OutExpo)}});
    v.push_back({"DoorOpenController", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    v.push_back({"TrainCameraOpen", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    {
      Role front = fixedMove("FontTrain", Vec3(0, 0, 5.5f), xyz, 1.4f);
      // The front part waits out the 5.5 s that the whole train takes, so its own 1.4 s move
      // begins when the first one ends.
      front.delay = 5.5f;
      v.push_back({"Stage8MovingTrainTrigger", false, false, false,
                   {fixedMove("AllTrain", Vec3(0, 0, -30.5f), xyz, 5.5f, Ease::InOutQuad), front}});
    }
    v.push_back({"Stage3BirdTrigger", false, false, false, {Role{"birdObj", Kind::Follow}},
                 {{"mainCarObj", "/MainLine"}}});
    {
      Role s{"obj1", Kind::Fall};
      s.optional = true;
      Role s2 = s, s3 = s;
      s2.field = "obj2";
      s3.field = "obj3";
      v.push_back({"FallingStoneManager", false, false, false, {s, s2, s3}});
    }
    v.push_back({"ShowObjectManager", false, false, false, {still("gameObj")}});
    v.push_back({"Stage4LightObjManager", false, false, false,
                 {still("lightObj", true), still("disPlayObj", true)}});
    {
      Role r{"object", Kind::PingPong};
      r.by = Vec3(0, 0.8f, 0);
      r.time = 2;
      v.push_back({"Stage2FloatShow", true, true, false, {r}});
      // The rule pushed above holds its own copy of the role, so changing r here affects only the
      // next rule.
      r.by = Vec3(-130, 0, 0);
      r.time = 110;
      v.push_back({"Stage2SeaManager", true, true, false, {r}});
      // Built as a fixed move and then turned into a loop, because this loop runs to a world place
      // and not by a local step. It therefore goes through the MoveFixed arithmetic in piece() and
      // may take a "to".
      Role f = fixedMove("object", Vec3(-6, 1.65f, 1084), xyz, 40);
      f.kind = Kind::PingPong;
      v.push_back({"Stage4FireFloorMoveManager", true, false, false, {f}});
    }
    return v;
  }();
  return rules;
}

// Matches the exact class name and returns null for an unknown one, which place() reports as an
// error in the description.
const ClassRule* ruleOf(const std::string& name) {
  for (const ClassRule& r : classRules())
    if (name == r.name) return &r;
  return nullptr;
}

// --- reading the entries ---

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw DescriptionError(path, reason);
}

// The check has to come first, because operator[] on a const object cannot add a missing key. The
// result refers into j and must not outlive it.
const Json& need(const Json& j, const char* key, const std::string& path) {
  if (!j.contains(key)) fail(path + "." + key, "is required");
  return j[key];
}

// Stops at the first key outside the list, so a misspelt optional key is reported instead of being
// silently replaced by its default. A value that is not an object is refused before its keys are
// read.
void known(const Json& j, std::initializer_list<const char*> keys, const std::string& path) {
  if (!j.is_object()) fail(path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
      fail(path + "." + it.key(), "unknown key");
}

double number(const Json& j, const std::string& path) {
  if (!j.is_number() || !std::isfinite(j.get<double>())) fail(path, "expected a number");
  return j.get<double>();
}

Vec3 vec3(const Json& j, const std::string& path) {
  if (!j.is_array() || j.size() != 3 ||
      !std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_number(); }))
    fail(path, "expected [x, y, z]");
  return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// The length decides the form: 7 characters give an opaque colour, 9 carry alpha as well.
// "#FF8000" becomes about (1, 0.502, 0, 1). Other text gives no value, which lets fieldValue()
// pass it on as an ordinary string.
std::optional<Vec4> hexColor(const std::string& s) {
  unsigned r = 0, g = 0, b = 0, a = 255;
  if ((s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
      (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4))
    return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  return std::nullopt;
}

// A string that is not a hex colour falls through to the array test, fails that too and ends in
// the error. Three numbers get an alpha of 1.
Vec4 color(const Json& j, const std::string& path) {
  if (j.is_string())
    if (auto c = hexColor(j.get<std::string>())) return *c;
  if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
      std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_number(); }))
    return Vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                j.size() == 4 ? j[3].get<float>() : 1.0f);
  fail(path, "expected a colour \"#RRGGBB\" or [r, g, b(, a)]");
}

// --- geometry ---

struct Aabb {
  // The box starts inside out, so the first point added sets both corners and a box that never got
  // a point is recognised by empty().
  Vec3 lo{std::numeric_limits<float>::max()};
  Vec3 hi{-std::numeric_limits<float>::max()};
  void add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The added box must not be empty: its inside-out corners would stretch this one over the whole
  // float range.
  void add(const Aabb& b) {
    add(b.lo);
    add(b.hi);
  }
  bool empty() const { return lo.x > hi.x; }
  Vec3 center() const { return (lo + hi) * 0.5f; }
  Vec3 half() const { return (hi - lo) * 0.5f; }
};

// The unit extents of a primitive mesh (see platform/render/primitive_mesh.h).
Aabb meshExtents(const std::string& mesh) {
  Aabb b;
  if (mesh == "plane") {
    b.add(Vec3(-5, 0, -5));
    b.add(Vec3(5, 0, 5));
  } else if (mesh == "cylinder") {
    b.add(Vec3(-0.5f, -1, -0.5f));
    b.add(Vec3(0.5f, 1, 0.5f));
  } else {
    // Any name other than plane and cylinder is measured as a unit cube, which is also the mesh
    // assumed when a renderer names none.
    b.add(Vec3(-0.5f));
    b.add(Vec3(0.5f));
  }
  return b;
}

// Missing fields mean no move, no turn and a scale of 1. The product scales first, then turns,
// then moves, so the scale acts along the object's own axes.
glm::mat4 transformOf(const SJ& o) {
  const auto v = [&](const char* k, Vec3 d) {
    return o.contains(k) ? Vec3(o[k][0].get<float>(), o[k][1].get<float>(), o[k][2].get<float>())
                         : d;
  };
  return glm::translate(glm::mat4(1), v("position", Vec3(0))) *
         glm::mat4_cast(bc::eulerToQuat(v("rotation", Vec3(0)))) *
         glm::scale(glm::mat4(1), v("scale", Vec3(1)));
}

// Bounds of every mesh in a tree, in the frame of the tree's parent.
void meshBounds(const SJ& o, const glm::mat4& parent, Aabb& out) {
  const glm::mat4 m = parent * transformOf(o);
  if (o.contains("components"))
    for (const SJ& c : o["components"])
      if (c["class"] == "MeshRenderer") {
        const Aabb e = meshExtents(c.value("mesh", "cube"));
        // Once the mesh is turned, any corner may be the outermost, so all eight are tried. The
        // bits of i choose the high or low side per axis: i = 5 takes high x, low y and high z.
        for (int i = 0; i < 8; ++i) {
          const Vec3 corner(i & 1 ? e.hi.x : e.lo.x, i & 2 ? e.hi.y : e.lo.y,
                            i & 4 ? e.hi.z : e.lo.z);
          out.add(Vec3(m * glm::vec4(corner, 1)));
        }
      }
  if (o.contains("children"))
    for (const SJ& ch : o["children"]) meshBounds(ch, m, out);
}

// Gives the upright box around the turned one, so it can be larger than the piece: a unit cube
// turned 45 degrees about y comes out about 1.41 wide in x and z. No scale is applied here, so
// local must already include it.
Aabb worldBox(const Aabb& local, Vec3 at, Vec3 rotation) {
  const bc::Quat q = bc::eulerToQuat(rotation);
  Aabb out;
  for (int i = 0; i < 8; ++i)
    out.add(at + q * Vec3(i & 1 ? local.hi.x : local.lo.x, i & 2 ? local.hi.y : local.lo.y,
                          i & 4 ? local.hi.z : local.lo.z));
  return out;
}

// Every place the piece can take while it turns about its origin.
Aabb sweptTurn(const Aabb& local, Vec3 at) {
  float r = 0;
  for (int i = 0; i < 8; ++i)
    r = std::max(r, glm::length(Vec3(i & 1 ? local.hi.x : local.lo.x,
                                     i & 2 ? local.hi.y : local.lo.y,
                                     i & 4 ? local.hi.z : local.lo.z)));
  Aabb out;
  out.add(at - Vec3(r));
  out.add(at + Vec3(r));
  return out;
}

// Pads to at least two digits, so index 3 with "SP" gives "SP03" and index 120 gives "SP120".
std::string numbered(const char* prefix, size_t i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%02zu", prefix, i);
  return buf;
}

// --- placing ---

struct Piece {
  std::string where;  // field path for messages
  std::string name;
  // Stays unset when anchor is filled, since the wrapper then lives inside the anchor; run() picks
  // whichever of the two applies.
  SJ object;          // the wrapper (the object the script references), its visual inside
  std::optional<SJ> anchor;  // local loops: the wrapper sits in this anchor
  Aabb local;         // the visual's bounds in the wrapper's frame
  // For most pieces this is where the wrapper stands and not where the visual appears, because a
  // pivot or a fixed target can shift the visual inside it. The clash test adds local to these
  // positions.
  Vec3 start{0}, end{0};          // wrapper world positions
  Vec3 rotStart{0}, rotEnd{0};    // wrapper world rotations
  Kind kind = Kind::Static;
  bool turnsWhileMoving = false;
  double moveAt = 0;  // music time at which its motion starts (volume entry + delay)
  float duration = 0;
  Ease ease = Ease::Linear;
  double volumeTime = 0;  // -infinity: moves from the load on (ambient)
  std::string revive = "auto";
  int group = 0;  // 0 shown at every checkpoint, 1 hidden from checkpoint 1 on, 2 at checkpoint 2
};

class Placer {
 public:
  // Keeps references to its arguments, so they must outlive it. wallTop_ is the top face of the
  // Wall volume, down to which falling pieces are taken to drop.
  Placer(const Track& track, const Solids& solids, const TemplateSource& templates)
      : track_(track), solids_(solids), templates_(templates), st_(track.stage()) {
    wallTop_ = solids.wall.center.y + solids.wall.size.y * 0.5f;
  }

  SetPieceScene run() {
    SetPieceScene out;
    out.root = scene::object("SetPieces");
    // The order of these steps matters. The pieces and spectrum bars must exist before check() can
    // test them, check() sets the group used for sorting below, and the paths can be written only
    // once the groups are final.
    for (size_t i = 0; i < st_.setPieces.size(); ++i) place(i, st_.setPieces[i]);
    if (!st_.spectrum.is_null()) spectrum(st_.spectrum, out);
    if (!st_.sky.is_null()) out.sky = sky(st_.sky);
    check();

    SJ shown = scene::object("Pieces"), hide2 = scene::object("Hide2"),
       hide1 = scene::object("Hide1");
    for (Piece& p : pieces_) {
      SJ o = p.anchor ? *p.anchor : p.object;
      scene::add(p.group == 1 ? hide1 : p.group == 2 ? hide2 : shown, "children", std::move(o));
    }
    // Both flags are read before Hide1 is moved into Hide2, because afterwards Hide2 would have
    // children in either case.
    const bool any1 = hide1.contains("children"), any2 = hide2.contains("children");
    // Nesting the groups means that hiding Hide2 also hides Hide1, so pieces hidden from the first
    // checkpoint stay hidden at the second. This is why obj2 is set even when only Hide1 holds
    // pieces.
    if (any1) scene::add(hide2, "children", std::move(hide1));
    for (SJ& v : volumes_) scene::add(out.root, "children", std::move(v));
    scene::add(out.root, "children", std::move(shown));
    scene::add(out.root, "children", std::move(hide2));
    if (any1) out.obj1 = std::string(kSetPiecesPath) + "/Hide2/Hide1";
    if (any1 || any2) out.obj2 = std::string(kSetPiecesPath) + "/Hide2";
    // The paths the scripts hold were written before the groups were known.
    fixPaths(out.root);
    return out;
  }

 private:
  // The runner's music time at a beat or at a given time.
  double timeOf(const Json& j, const std::string& path, double fallback) const {
    if (j.contains("beat") && j.contains("seconds")) fail(path, "give a beat or seconds, not both");
    if (j.contains("beat")) return checkedTime(track_.time(number(j["beat"], path + ".beat")), path);
    if (j.contains("seconds")) return checkedTime(number(j["seconds"], path + ".seconds"), path);
    return fallback;
  }
  double checkedTime(double t, const std::string& path) const {
    if (t < track_.startTime() || t > track_.endTime())
      fail(path, "lies outside the stage (before its start or past its runway)");
    return t;
  }

  // The point right, up and forward of the track at a music time.
  Vec3 trackPoint(double t, Vec3 offset) const {
    const Pose p = track_.poseAt(t);
    return p.position + bc::rightOf(bc::eulerToQuat(p.heading)) * offset.x +
           Vec3(0, offset.y, 0) + p.forward * offset.z;
  }
  // Only the turn about y is taken over, so pieces face along the track without picking up any
  // other tilt in its heading.
  float yawAt(double t) const { return track_.poseAt(t).heading.y; }

  double volumeTimeOf(const Json& e, const std::string& path) const {
    // Each test counts as 0 or 1, so the sum is the number of ways given and must be exactly one.
    int given = e.contains("beat") + e.contains("seconds") + e.contains("beforeTurn");
    if (given != 1) fail(path, "give the volume's place as one of beat, seconds or beforeTurn");
    if (e.contains("beforeTurn")) {
      const Json& b = e["beforeTurn"];
      const std::string bp = path + ".beforeTurn";
      known(b, {"turn", "beats"}, bp);
      const Json& k = need(b, "turn", bp);
      // The sign is tested before the conversion to size_t, where a negative index would wrap
      // round to a huge one. With turn 4 on beat 32 and beats 2, the volume stands at the time of
      // beat 30.
      if (!k.is_number_integer() || k.get<long long>() < 0 ||
          k.get<size_t>() >= st_.turns.size())
        fail(bp + ".turn", "names no turn of the stage");
      return checkedTime(
          track_.time(st_.turns[k.get<size_t>()] - number(need(b, "beats", bp), bp + ".beats")),
          bp);
    }
    return timeOf(e, path, 0);
  }

  // A field value as the script gets it: {"beats": n} is seconds at the volume's tempo,
  // {"offset": [...] (, "beat")} a world position on the track, "#RRGGBB" a colour.
  SJ fieldValue(const Json& v, const std::string& path, double at) const {
    if (v.is_object() && v.contains("beats")) {
      known(v, {"beats"}, path);
      // Measured from the volume's own beat, so a tempo change within the span is counted. At a
      // steady 120 beats a minute, {"beats": 4} gives 2 seconds.
      const double beat = beatAt(at), n = number(v["beats"], path + ".beats");
      return track_.time(beat + n) - track_.time(beat);
    }
    if (v.is_object() && v.contains("offset")) {
      known(v, {"offset", "beat", "seconds"}, path);
      return scene::vec(trackPoint(timeOf(v, path, at), vec3(v["offset"], path + ".offset")));
    }
    if (v.is_object() && v.contains("piece")) {
      // A piece of another entry: "<entry name>.<field>".
      known(v, {"piece"}, path);
      std::string ref = v["piece"].is_string() ? v["piece"].get<std::string>() : "";
      const size_t dot = ref.find('.');
      if (dot == std::string::npos) fail(path + ".piece", "expected \"<entry name>.<field>\"");
      // Piece names join entry and field with an underscore, so "gate.DisObj" becomes
      // "@ref:gate_DisObj". The piece may belong to a later entry, so fixPaths() looks it up after
      // everything is placed. A piece in a list needs its index too, as in "gate.ObjList0".
      ref[dot] = '_';
      return "@ref:" + ref;
    }
    if (v.is_object())
      fail(path, "expected a value, {\"beats\": n}, {\"offset\": [r, u, f]} or {\"piece\": name}");
    if (v.is_string())
      if (auto c = hexColor(v.get<std::string>())) return scene::color(*c);
    if (v.is_array()) {
      SJ out = SJ::array();
      for (size_t i = 0; i < v.size(); ++i)
        out.push_back(fieldValue(v[i], path + "[" + std::to_string(i) + "]", at));
      return out;
    }
    // The value goes through text to get from the description's JSON type to the scene's.
    return SJ::parse(v.dump());
  }
  // The (fractional) beat of a music time.
  double beatAt(double t) const {
    double lo = 0, hi = 100000;
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (track_.time(mid) < t ? lo : hi) = mid;
    }
    return lo;
  }

  // Builds the child called Body that the wrapper holds, from a template or from a single
  // primitive mesh. Mesh, size, colour and texture are read only for the primitive, while extra
  // components are added to both.
  SJ visual(const Json& p, const std::string& path, Vec3 offset, Vec3 rotation) {
    SJ v;
    if (p.contains("template")) {
      const std::string name = p["template"].get<std::string>();
      std::optional<SJ> t = templates_ ? templates_(name) : std::nullopt;
      if (!t) fail(path + ".template", "no template '" + name + "'");
      v = *t;
      v["name"] = "Body";
    } else {
      v = scene::object("Body");
      SJ fields{{"mesh", p.value("mesh", "cube")},
                {"color", scene::color(p.contains("color") ? color(p["color"], path + ".color")
                                                           : Vec4(0.8f, 0.8f, 0.8f, 1))}};
      if (p.contains("emission")) fields["emission"] = scene::color(color(p["emission"], path));
      if (p.contains("texture")) fields["texture"] = p["texture"].get<std::string>();
      if (p.contains("textureScale"))
        fields["textureScale"] =
            SJ::array({p["textureScale"][0].get<float>(), p["textureScale"][1].get<float>()});
      scene::add(v, "components", scene::component("MeshRenderer", fields));
      if (p.contains("size")) v["scale"] = scene::vec(vec3(p["size"], path + ".size"));
    }
    // Zero values are not written, so a template keeps its own position and rotation unless the
    // piece needs a different one. A value that is set replaces the template's and is not added to
    // it.
    if (offset != Vec3(0)) v["position"] = scene::vec(offset);
    if (rotation != Vec3(0)) v["rotation"] = scene::vec(rotation);
    if (p.contains("components"))
      for (const Json& c : p["components"]) scene::add(v, "components", SJ::parse(c.dump()));
    return v;
  }

  // One piece of an entry: its wrapper, where it starts and where the class sends it.
  Piece piece(const Json& p, const std::string& path, const std::string& name, const Role& role,
              size_t index, double volumeTime, const ClassRule& rule, SJ& fields) {
    known(p, {"template", "mesh", "size", "color", "emission", "texture", "textureScale",
              "components", "beat", "seconds", "offset", "rotation", "to", "toRotation",
              "pivot", "light", "body", "active", "revive"},
          path);
    Piece out;
    out.where = path;
    out.name = name;
    out.kind = role.kind;
    // Minus infinity puts an ambient piece's volume before every run, so check() looks at such a
    // piece for every checkpoint.
    out.volumeTime = rule.onPiece ? -std::numeric_limits<double>::infinity() : volumeTime;
    // A piece that gives no beat or seconds stands at its volume's time. Its target is measured
    // from this same track point, so "offset" and "to" share one frame.
    const double t = timeOf(p, path, volumeTime);
    const Vec3 place = trackPoint(t, p.contains("offset") ? vec3(p["offset"], path + ".offset")
                                                          : Vec3(0));
    const Vec3 rot = (p.contains("rotation") ? vec3(p["rotation"], path + ".rotation") : Vec3(0)) +
                     Vec3(0, yawAt(t), 0);
    // "pivot": where the visual sits inside the wrapper, so a turn hinges at the wrapper's origin.
    const Vec3 pivot = p.contains("pivot") ? vec3(p["pivot"], path + ".pivot") : Vec3(0);
    if (p.contains("revive")) {
      out.revive = p["revive"].get<std::string>();
      if (out.revive != "auto" && out.revive != "hide" && out.revive != "keep")
        fail(path + ".revive", "expected \"auto\", \"hide\" or \"keep\"");
    }
    const bool hasTo = p.contains("to");
    const Vec3 to = hasTo ? trackPoint(t, vec3(p["to"], path + ".to")) : place;
    // A target is accepted only where the class can honour it: moves to an author's target, moves
    // to a fixed place, and the one loop that runs to a world place.
    if (hasTo && role.kind != Kind::MoveTo && role.kind != Kind::MoveFixed &&
        !(role.kind == Kind::PingPong && rule.onPiece && !rule.localLoop))
      fail(path + ".to", std::string("the class moves this piece by its own rule; ") +
                             "a target is not the author's here");
    if (!hasTo && role.kind == Kind::MoveTo &&
        std::string(rule.name) != "Stage2IceFloatManager")
      fail(path, "needs \"to\": where the piece ends");

    Vec3 childOffset = pivot;
    Vec3 childRotation(0);
    out.start = place;
    out.rotStart = out.rotEnd = rot;
    out.duration = role.time;
    // The field already holds plain seconds here, even if the author wrote it in beats.
    if (role.timeField && fields.contains(role.timeField))
      out.duration = fields[role.timeField].get<float>();
    out.ease = role.ease;
    // Each later piece in a list starts one interval later: with an interval of 2, piece 3 begins
    // 6 s after the volume.
    out.moveAt = volumeTime + role.delay + role.interval * static_cast<double>(index);

    switch (role.kind) {
      case Kind::MoveFixed:
      case Kind::PingPong: {
        if (role.kind == Kind::PingPong && rule.localLoop) {
          // A local loop: the anchor stands at the place, the wrapper moves inside it.
          out.end = place + role.by;
          break;
        }
        // The class sends the wrapper to a fixed world place: the visual is offset in it so that
        // it ends where the author wants it; the axes the class leaves alone keep their value.
        out.rotStart = out.rotEnd = Vec3(0);
        childRotation = rot;
        childOffset = Vec3(0);
        for (int a = 0; a < 3; ++a)
          if (hasTo && role.fixes[static_cast<size_t>(a)]) childOffset[a] = to[a] - role.fixedAt[a];
        // Moving the wrapper back by the child's offset leaves the visual at its place. For a door
        // fixed to z 150, with place z 140 and target z 160, the offset is 10: the wrapper goes
        // from 130 to 150 and the visual from 140 to 160.
        out.start = place - childOffset;
        out.end = out.start;
        for (int a = 0; a < 3; ++a)
          if (role.fixes[static_cast<size_t>(a)]) out.end[a] = role.fixedAt[a];
        // The class would never carry out a change on an axis it leaves alone, so the target must
        // match the place there. The small tolerance absorbs rounding in the track point.
        if (hasTo)
          for (int a = 0; a < 3; ++a)
            if (!role.fixes[static_cast<size_t>(a)] && std::fabs(to[a] - place[a]) > 1e-3f)
              fail(path + ".to", "this class moves the piece along its fixed axes only");
        break;
      }
      case Kind::MoveTo: {
        if (std::string(rule.name) == "Stage2IceFloatManager") {
          // A target height sends the ice there; without one it rises by addHeight.
          if (hasTo) {
            fields["addFlg"] = false;
            fields["addHeight"] = to.y;
            out.end = Vec3(place.x, to.y, place.z);
          } else {
            const float rise = fields.contains("addHeight") ? fields["addHeight"].get<float>() : 0;
            fields["addFlg"] = true;
            out.end = place + Vec3(0, rise, 0);
          }
          // From here on the ice counts as a simple lift. Both branches have already set its end,
          // and addFlg tells the script whether addHeight is a rise or a final height.
          out.kind = Kind::MoveBy;
          break;
        }
        out.end = to;
        if (role.heightTarget) {
          out.end = Vec3(place.x, to.y, place.z);
          fields[role.target] = to.y;
        } else if (role.list) {
          // Appended in piece order, so element j of the target list belongs to piece j of the
          // object list.
          fields[role.target].push_back(scene::vec(to));
        } else {
          fields[role.target] = scene::vec(to);
        }
        if (role.rotationTarget) {
          const Vec3 tr = (p.contains("toRotation") ? vec3(p["toRotation"], path + ".toRotation")
                                                    : Vec3(0)) +
                          Vec3(0, yawAt(t), 0);
          fields[role.rotationTarget].push_back(scene::vec(tr));
          out.rotEnd = tr;
          out.turnsWhileMoving = true;
        }
        break;
      }
      case Kind::MoveBy: {
        Vec3 by = role.by;
        // The step is given in world axes and does not turn with the track; odd pieces of an
        // alternating list take it in reverse.
        if (role.alternate && index % 2) by = -by;
        if (role.byHeightField)
          by.y = fields.contains(role.byHeightField) ? fields[role.byHeightField].get<float>() : 0;
        out.end = place + by;
        break;
      }
      case Kind::RotateTo: {
        out.end = place;
        if (role.target) {
          const Vec3 tr = (p.contains("toRotation") ? vec3(p["toRotation"], path + ".toRotation")
                                                    : Vec3(0)) +
                          Vec3(0, yawAt(t), 0);
          fields[role.target] = scene::vec(tr);
          out.rotEnd = tr;
        } else {
          out.rotEnd = role.fixedRotation;
        }
        break;
      }
      default:
        out.end = place;
        break;
    }

    SJ body = visual(p, path, childOffset, childRotation);
    // Measured under an identity parent, so the bounds are in the wrapper's frame and include the
    // pivot or the fixed-place offset.
    meshBounds(body, glm::mat4(1), out.local);
    // A piece without a mesh, such as a bare light, gets a box 0.2 wide so that the later tests
    // never work with an inside-out one.
    if (out.local.empty()) {
      out.local.add(Vec3(-0.1f));
      out.local.add(Vec3(0.1f));
    }

    // In a local loop the anchor holds the world place and the wrapper starts at the anchor's
    // origin. The rotation stays on the wrapper and the anchor is not turned, so the loop's step
    // runs along the world axes.
    SJ w = scene::object(name, rule.localLoop ? Vec3(0) : out.start, out.rotStart);
    if (p.contains("active") && !p["active"].get<bool>()) w["active"] = false;
    // The light sits on the wrapper and not on the visual, so it moves with the piece but ignores
    // the pivot.
    if (p.contains("light")) {
      const Json& l = p["light"];
      known(l, {"type", "color", "intensity", "range", "spotAngle"}, path + ".light");
      SJ lf{{"type", l.value("type", "point")}};
      if (l.contains("color")) lf["color"] = scene::color(color(l["color"], path + ".light.color"));
      for (const char* k : {"intensity", "range", "spotAngle"})
        if (l.contains(k)) lf[k] = l[k].get<float>();
      scene::add(w, "components", scene::component("Light", lf));
    }
    const bool falls = role.kind == Kind::Fall;
    if (falls || p.value("body", false)) {
      // A box around the visual: the stone rests on what it falls onto; a piece with a body enters
      // the volumes of scripts that react to any collider.
      scene::add(w, "components",
                 scene::component("BoxCollider", {{"center", scene::vec(out.local.center())},
                                                  {"size", scene::vec(out.local.half() * 2.0f)},
                                                  {"isTrigger", !falls}}));
      // Gravity starts off, so a stone hangs at its starting place until its class switches
      // gravity on. Its collider is solid, while that of a piece with "body" is a trigger and so
      // only reports contacts.
      scene::add(w, "components", scene::component("Body", {{"useGravity", false}}));
    }
    if (rule.onPiece) scene::add(w, "components", scene::component(rule.name, SJ::object()));
    scene::add(w, "children", std::move(body));
    if (rule.localLoop) {
      SJ anchor = scene::object(name + "Anchor", place, Vec3(0));
      scene::add(anchor, "children", std::move(w));
      out.anchor = std::move(anchor);
    } else {
      out.object = std::move(w);
    }
    return out;
  }

  // Handles one entry in order: volume time, field values, the pieces for the class's roles,
  // pieces for its plain fields, and last the volume with its script. The order counts because
  // piece() reads and fills the same fields that the script receives at the end.
  void place(size_t i, const Json& e) {
    const std::string path = "setPieces[" + std::to_string(i) + "]";
    known(e, {"class", "name", "beat", "seconds", "beforeTurn", "volume", "fields", "pieces"},
          path);
    const Json& clsJ = need(e, "class", path);
    const std::string cls = clsJ.is_string() ? clsJ.get<std::string>() : "";
    const ClassRule* rule = ruleOf(cls);
    if (!rule) fail(path + ".class", "'" + cls + "' is no scenery class");
    // The entry's index keeps names apart even when two entries share a name or class: entry 3
    // named "gate" gives "SP03_gate", and its left part "SP03_gate_LObj".
    const std::string base =
        numbered("SP", i) + "_" + (e.contains("name") ? e["name"].get<std::string>() : cls);

    double tv = 0;
    if (!rule->onPiece) {
      tv = volumeTimeOf(e, path);
    } else {
      // Without a beat or seconds, an ambient loop takes the start of the track as its time, and
      // its piece stands there unless it gives a time of its own.
      tv = e.contains("beat") || e.contains("seconds") ? timeOf(e, path, 0) : track_.startTime();
      if (e.contains("volume") || e.contains("fields"))
        fail(path, "an ambient loop has no volume and no fields");
    }

    SJ fields = SJ::object();
    if (e.contains("fields")) {
      const Json& f = e["fields"];
      if (!f.is_object()) fail(path + ".fields", "expected an object");
      for (auto it = f.begin(); it != f.end(); ++it)
        fields[it.key()] = fieldValue(it.value(), path + ".fields." + it.key(), tv);
    }
    // A named object, so that ps has something lasting to refer to when the entry has no pieces.
    const Json empty = Json::object();
    const Json& ps = e.contains("pieces") ? e["pieces"] : empty;
    if (!ps.is_object()) fail(path + ".pieces", "expected an object of fields");
    // Keys are checked before any piece is built. One that matches no role is taken as a plain
    // field of the script, so it must not also appear under fields, and an ambient loop accepts
    // none.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      const auto role = std::find_if(rule->roles.begin(), rule->roles.end(),
                                     [&](const Role& r) { return it.key() == r.field; });
      if (role == rule->roles.end() && fields.contains(it.key()))
        fail(path + ".pieces." + it.key(), "is also given in fields");
      if (role == rule->roles.end() && rule->onPiece)
        fail(path + ".pieces." + it.key(), "an ambient loop has one piece, \"object\"");
    }
    for (const Role& role : rule->roles) {
      const std::string rp = path + ".pieces." + role.field;
      if (!ps.contains(role.field)) {
        if (!role.optional) fail(rp, "is required by " + cls);
        continue;
      }
      const Json& given = ps[role.field];
      if (role.list != given.is_array())
        fail(rp, role.list ? "expected a list of pieces" : "expected one piece");
      if (role.list) {
        // Emptied first, because piece() appends one target for each piece; the object, target and
        // rotation lists then keep equal lengths and matching order.
        fields[role.field] = SJ::array();
        if (role.target) fields[role.target] = SJ::array();
        if (role.rotationTarget) fields[role.rotationTarget] = SJ::array();
        for (size_t j = 0; j < given.size(); ++j) {
          const std::string name = base + "_" + role.field + std::to_string(j);
          pieces_.push_back(piece(given[j], rp + "[" + std::to_string(j) + "]", name, role, j, tv,
                                  *rule, fields));
          fields[role.field].push_back(pending(name));
        }
      } else {
        const std::string name = base + "_" + role.field;
        pieces_.push_back(piece(given, rp, name, role, 0, tv, *rule, fields));
        // For an ambient loop the script is placed on the piece itself by piece(), so there is no
        // field to point at it.
        if (!rule->onPiece) fields[role.field] = pending(name);
      }
    }
    // Pieces for plain fields of the script (a light, a shown or hidden object): they stay put.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      if (std::any_of(rule->roles.begin(), rule->roles.end(),
                      [&](const Role& r) { return it.key() == r.field; }))
        continue;
      const std::string name = base + "_" + it.key();
      pieces_.push_back(piece(it.value(), path + ".pieces." + it.key(), name, still(""), 0, tv,
                              *rule, fields));
      fields[it.key()] = pending(name);
    }
    if (rule->onPiece) return;
    // The builder's own paths fill only gaps, so a path the author gives in fields wins.
    for (const auto& [field, target] : rule->references)
      if (!fields.contains(field)) fields[field] = target;

    const Pose p = track_.poseAt(tv);
    Vec3 offset(0, 1.5f, 0);
    // The volume is one unit wider than the floor, half a unit beyond each edge. Over a floor 5
    // wide it measures 6 by 4 by 0.6, or 6 by 4 by 6 when square. Its centre is 1.5 above the
    // track, so it reaches from 0.5 below the track to 3.5 above it.
    const float across = st_.floor.width + 1;
    Vec3 size(across, 4, rule->squareVolume ? across : 0.6f);
    std::optional<SJ> look;
    if (e.contains("volume")) {
      const Json& v = e["volume"];
      known(v, {"offset", "size", "piece"}, path + ".volume");
      if (v.contains("offset")) offset = vec3(v["offset"], path + ".volume.offset");
      if (v.contains("size")) size = vec3(v["size"], path + ".volume.size");
      if (v.contains("piece")) look = visual(v["piece"], path + ".volume.piece", Vec3(0), Vec3(0));
    }
    SJ o = scene::object(base, trackPoint(tv, offset), p.heading);
    scene::add(o, "components",
               scene::component("BoxCollider", {{"size", scene::vec(size)}, {"isTrigger", true}}));
    SJ script = scene::component(cls);
    for (auto& [k, val] : fields.items()) script[k] = val;
    scene::add(o, "components", std::move(script));
    if (look) scene::add(o, "children", std::move(*look));
    volumes_.push_back(std::move(o));
  }

  // A reference to a piece, resolved once the piece's group is known.
  static std::string pending(const std::string& name) { return "@piece:" + name; }

  // Walks the whole tree and replaces each placeholder string with the piece's final path; other
  // strings stay as they are. A placeholder that matches no piece throws, so no marker is left in
  // the scene.
  void fixPaths(SJ& j) const {  // NOLINT(misc-no-recursion)
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      const bool byName = s.rfind("@piece:", 0) == 0, byRef = s.rfind("@ref:", 0) == 0;
      if (!byName && !byRef) return;
      const std::string key = s.substr(byName ? 7 : 5);
      // A placeholder made by the builder must match the full name. An author's reference matches
      // the end of a name after an underscore, so "gate_DisObj" finds "SP03_gate_DisObj". When
      // several fit, the first piece placed wins.
      for (const Piece& p : pieces_)
        if (byName ? p.name == key
                   : p.name.size() > key.size() &&
                         p.name.compare(p.name.size() - key.size(), key.size(), key) == 0 &&
                         p.name[p.name.size() - key.size() - 1] == '_') {
          const std::string& name = p.name;
          const char* group = p.group == 1 ? "/Hide2/Hide1/" : p.group == 2 ? "/Hide2/" : "/Pieces/";
          // A local loop sits one level deeper, under its anchor, so the anchor's name has to be
          // part of the path.
          j = std::string(kSetPiecesPath) + group + (p.anchor ? name + "Anchor/" : "") + name;
          return;
        }
      throw DescriptionError("setPieces", "no piece '" + key + "' for a reference");
    }
    if (j.is_array() || j.is_object())
      for (auto& x : j) fixPaths(x);
  }

  void spectrum(const Json& s, SetPieceScene& out) {
    const std::string path = "spectrum";
    known(s, {"beat", "side", "spacing", "size", "startScale", "scaleMultiplier", "color",
              "altColor"},
          path);
    // The bars stand at the start of the track unless a beat is given, and by default 4 to the
    // right of it.
    const double t = timeOf(s, path, track_.startTime());
    const float side = s.contains("side") ? static_cast<float>(number(s["side"], path)) : 4;
    const float spacing = s.contains("spacing") ? static_cast<float>(number(s["spacing"], path)) : 1;
    const Vec3 size = s.contains("size") ? vec3(s["size"], path + ".size") : Vec3(0.6f, 1, 0.6f);
    const float startScale = s.contains("startScale") ? s["startScale"].get<float>() : 0.5f;
    const float mult = s.contains("scaleMultiplier") ? s["scaleMultiplier"].get<float>() : 5;
    const Vec4 c1 = s.contains("color") ? color(s["color"], path + ".color") : Vec4(0.3f, 1, 0.8f, 1);
    const Vec4 c2 = s.contains("altColor") ? color(s["altColor"], path) : c1;
    out.spectrum = true;
    for (int b = 0; b < 8; ++b) {
      Piece p;
      p.where = path;
      p.name = "SpectrumBar" + std::to_string(b);
      // Subtracting 3.5 centres the eight bars on the chosen point: with a spacing of 1 they stand
      // from 3.5 behind it to 3.5 ahead.
      const Vec3 at = trackPoint(t, Vec3(side, -0.5f, (static_cast<float>(b) - 3.5f) * spacing));
      p.start = p.end = at;
      p.rotStart = p.rotEnd = Vec3(0, yawAt(t), 0);
      // The bar's base stays on the ground: its mesh sits above the scaled object's origin.
      SJ w = scene::object(p.name, at, p.rotStart, Vec3(size.x, startScale, size.z));
      scene::add(w, "components",
                 scene::component("ParamCube", {{"band", b},
                                                {"startScale", startScale},
                                                {"scaleMultiplier", mult}}));
      SJ body = scene::object("Body", Vec3(0, 0.5f, 0));
      scene::add(body, "components",
                 scene::component("MeshRenderer", {{"mesh", "cube"},
                                                   {"color", scene::color(b % 2 ? c2 : c1)},
                                                   {"emission", scene::color(c1 * 0.4f)}}));
      scene::add(w, "children", std::move(body));
      // These bounds are already in world units, because worldBox() does not apply the wrapper's
      // scale. The height allows for the start scale plus the multiplier, 5.5 with the defaults,
      // so the clash test covers more than the bar's resting height.
      p.local.add(Vec3(-size.x / 2, 0, -size.z / 2));
      p.local.add(Vec3(size.x / 2, startScale + mult, size.z / 2));
      p.object = std::move(w);
      p.volumeTime = -std::numeric_limits<double>::infinity();
      pieces_.push_back(std::move(p));
    }
  }

  SJ sky(const Json& s) const {
    known(s, {"upper", "middle", "lower", "drift"}, "sky");
    SJ groups = SJ::array();
    const std::pair<const char*, const char*> names[] = {
        {"upper", "SkyUpperColorKey"}, {"middle", "SkyMiddleColorKey"}, {"lower", "SkyLowerColorKey"}};
    // Each band that is given becomes a group with one colour key at time 0. A band left out gets
    // no group at all.
    for (const auto& [key, group] : names)
      if (s.contains(key))
        groups.push_back(SJ{{"name", group},
                            {"keys", SJ::array({SJ{{"time", 0},
                                                   {"color", scene::color(color(s[key], std::string("sky.") + key))}}})}});
    SJ o = scene::object("Sky");
    scene::add(o, "components", scene::component("SkyController", {{"profile", groups}}));
    if (s.contains("drift"))
      scene::add(o, "components",
                 scene::component("ModifySkyAtRuntime", {{"speed", number(s["drift"], "sky.drift")}}));
    return o;
  }

  // Where a piece is at a music time, on a run whose volumes from `triggeredFrom` on are entered.
  std::optional<Aabb> boxAt(const Piece& p, double t, bool triggered) const {
    const Aabb startBox = worldBox(p.local, p.start, p.rotStart);
    if (p.kind == Kind::Follow) return std::nullopt;  // high above and behind the car
    // A loop may be anywhere on its way at any moment, so the box spans both ends and ignores the
    // time.
    if (p.kind == Kind::PingPong) {
      Aabb b = startBox;
      b.add(worldBox(p.local, p.end, p.rotEnd));
      return b;
    }
    if (!triggered || p.kind == Kind::Static) return startBox;
    // The volume acts in the physics step after the runner crossed it.
    const double u = (t - p.moveAt - 1.0 / 60) / std::max(1e-6f, p.duration);
    if (u < 0) return startBox;
    // The fall is not followed step by step: once it has begun, the whole column from the starting
    // box down to the top of the wall counts as taken.
    if (p.kind == Kind::Fall) {
      Aabb b = startBox;
      b.lo.y = wallTop_;
      return b;
    }
    // Capped at 1 so that the piece rests at its end once the motion is over.
    const float k = bc::ease(p.ease, static_cast<float>(std::min(1.0, u)));
    const Vec3 at = p.start + (p.end - p.start) * k;
    // During a turn the exact angle is not worked out, so the box holds every angle about the
    // origin. Once the turn ends, the tighter box at the final rotation takes over.
    if (u < 1 && (p.kind == Kind::RotateTo || p.turnsWhileMoving)) return sweptTurn(p.local, at);
    return worldBox(p.local, at, u < 1 ? p.rotStart : p.rotEnd);
  }

  // The first time a piece stands where the car is, on a run starting at `from`.
  std::optional<double> clash(const Piece& p, double from, bool triggered) const {
    const Vec3 half = kCarClearance * 0.5f;
    // Steps through the run at 120 samples a second, so the time returned is accurate to one step.
    // It stops just short of the track's end.
    for (double t = from; t <= track_.endTime() - 0.05; t += 1.0 / 120) {
      // A volume that lies before the run's start is never crossed, so its piece is tested where
      // it stood at the beginning.
      const auto box = boxAt(p, t, triggered && p.volumeTime >= from);
      if (!box) return std::nullopt;
      const Pose pose = track_.poseAt(t);
      const Vec3 c = box->center(), h = box->half();
      // A cheap distance test that spares the full box test for pieces far from the car.
      if (glm::length(c - pose.position) > glm::length(h) + glm::length(half) + 0.1f) continue;
      // Above the floor's top: flush floor tiles and pieces below it pass.
      const bc::Obb car{pose.position + Vec3(0, 0.05f + half.y, 0), half,
                        bc::eulerToQuat(pose.heading)};
      if (bc::overlaps(car, bc::Obb{c, h, bc::Quat(1, 0, 0, 0)})) return t;
    }
    return std::nullopt;
  }

  void check() {
    auto seconds = [](double t) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f s", t);
      return std::string(buf);
    };
    // The full run comes first and has every volume ahead of it. A piece in the way here is an
    // error in the description and cannot be solved by hiding it.
    for (Piece& p : pieces_) {
      if (p.kind == Kind::Fall)
        for (const Box& floor : solids_.pieces) {
          // The column runs from the stone's starting box down to the top of the wall. If a floor
          // piece crosses it, the stone would land on the floor instead of beside it.
          Aabb column = worldBox(p.local, p.start, p.rotStart);
          column.lo.y = wallTop_;
          if (bc::overlaps(bc::Obb{column.center(), column.half(), bc::Quat(1, 0, 0, 0)},
                           bc::Obb{floor.center, floor.size * 0.5f, bc::eulerToQuat(floor.rotation)}))
            fail(p.where, "a falling piece must fall beside the floor, not onto it");
        }
      if (auto t = clash(p, track_.startTime(), true))
        fail(p.where, "stands in the runner's way at " + seconds(*t) + " of the music");
    }
    // Runs from a checkpoint leave the volumes behind it unentered: what their pieces would block
    // is hidden by MainLineInit.
    for (size_t k = 0; k < st_.checkpoints.size(); ++k) {
      const double from = track_.time(st_.checkpoints[k]);
      const int group = static_cast<int>(k) + 1;
      for (Piece& p : pieces_) {
        // A piece whose volume is still ahead will move as planned, so the full run has already
        // covered it. A piece given a group at an earlier checkpoint keeps it, since that group
        // stays hidden from then on.
        if (p.volumeTime >= from || (p.group != 0 && p.group <= group)) continue;
        // "hide" puts the piece in the group without a test, "auto" only when it would block the
        // car, and "keep" turns such a clash into an error.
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

  const Track& track_;
  const Solids& solids_;
  const TemplateSource& templates_;
  const StageDescription& st_;
  float wallTop_ = 0;
  std::vector<Piece> pieces_;
  std::vector<SJ> volumes_;
};

}  // namespace

SetPieceScene planSetPieces(const Track& track, const Solids& solids,
                            const TemplateSource& templates) {
  // The Placer lives only for this one call, so the references it keeps to the arguments cannot
  // outlast them. Errors in the description leave as exceptions and no partial scene is returned.
  return Placer(track, solids, templates).run();
}

}  // namespace stagebuilder
