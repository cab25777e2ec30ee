/*
 * Builds a table that maps the name of a scenery class to the roles of its piece fields: the kind
 * of motion, its target, time, order and ease. The small helpers in front each make one Role for a
 * common motion, and classRules() puts them together with the three flags and the default
 * references of a class. The table is built on the first lookup and is constant afterwards.
 * ruleOf() is the way in, and a caller walks the roles of the rule it gets back. Where a class
 * reads a duration or target from one of its own fields, the role holds that field's name, and the
 * value is filled in when an entry is placed.
 */
#include "stagebuilder/set_piece_rules.h"

// The motion constants come from the classes themselves.
#include "scenery/DoorKeyController.h"
#include "scenery/DroppingController.h"
#include "scenery/FloorController.h"
#include "scenery/GameObjRoationManager.h"
#include "scenery/Stage0ShowTrigger.h"
#include "scenery/Stage0showTrigger2.h"
#include "scenery/Stage0showTrigger3.h"
#include "scenery/Stage0showTrigger4.h"
#include "scenery/Stage0showTrigger5.h"
#include "scenery/Stage2FishesManager.h"
#include "scenery/Stage2FloatShow.h"
#include "scenery/Stage2MovingFloorM1.h"
#include "scenery/Stage2SeaManager.h"
#include "scenery/Stage32FloorsFallManager.h"
#include "scenery/Stage3FloorTrigger.h"
#include "scenery/Stage3ShowTrigger.h"
#include "scenery/Stage3SnowTrigger.h"
#include "scenery/Stage3TreeTrigger.h"
#include "scenery/Stage4FireFloorMoveManager.h"
#include "scenery/Stage4FloorController.h"
#include "scenery/Stage8MovingTrainTrigger.h"
#include "scenery/Stage8RotationFloorManager.h"
#include "scenery/Stage8TrainStayTrigger.h"
#include "scenery/TrainKeyController.h"

namespace stagebuilder {

// Stands outside the unnamed namespace because the placer calls it too, with an empty field name,
// for pieces on plain fields that have no role of their own.
Role still(const char* f, bool optional) {
  Role r{f, Kind::Static};
  r.optional = optional;
  return r;
}

namespace {

// The place is in world coordinates, and an axis whose flag is false keeps the piece's own value.
// With {false, true, false} and (0, 2, 0) a piece at (5, -3, 9) ends at (5, 2, 9).
Role fixedMove(const char* f, Vec3 at, std::array<bool, 3> axes, float time,
               Ease e = Ease::Linear) {
  Role r{f, Kind::MoveFixed};
  r.fixedAt = at;
  r.fixes = axes;
  r.time = time;
  r.ease = e;
  return r;
}
// The height is a world y to arrive at, not a rise.
Role height(const char* f, float h, float time, float interval = 0) {
  Role r = fixedMove(f, Vec3(0, h, 0), {false, true, false}, time);
  // The interval also decides the shape of the input: a positive one makes the field a list whose
  // pieces start one after another, and zero means a single piece.
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
// The time counts when there is no timeField, or when the entry leaves that field out. Roles that
// pass 0 with a timeField therefore last 0 seconds unless the entry gives a duration.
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
// The rotation given here is a world rotation that holds as long as the role has no target field.
// As in height(), a positive interval turns the field into a list.
Role rotateTo(const char* f, Vec3 to, float time, Ease e, float interval = 0) {
  Role r{f, Kind::RotateTo};
  r.fixedRotation = to;
  r.time = time;
  r.ease = e;
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
// Works on a copy, so it can wrap the result of another helper in place. An optional field that is
// left out creates no piece and writes no target.
Role optionalRole(Role r) {
  r.optional = true;
  return r;
}

// Every class of src/scenery, with what its entry does (the behaviour of the scripts).
const std::vector<ClassRule>& classRules() {
  // Filled by a lambda on the first call and constant from then on, so the pointers ruleOf() hands
  // out stay valid.
  static const std::vector<ClassRule> rules = [] {
    std::vector<ClassRule> v;
    // Masks for the axes a class sets: xz leaves the height to the piece, z leaves both the height
    // and the x position.
    const std::array<bool, 3> xyz{true, true, true}, xz{true, false, true}, z{false, false, true};
    // The three flags are onPiece, localLoop and squareVolume, in this order; the roles follow,
    // then the references the builder fills in by itself.
    v.push_back({"GameObjMoveManager",
                 false,
                 false,
                 false,
                 {optionalRole(moveTo("MoveObj", "TargetVector", 0, "overTime"))}});
    {
      // Built by hand because rotateTo() sets a fixed rotation, while here the author's rotation
      // goes into TargetVector.
      Role r{"RoationObj", Kind::RotateTo};
      r.target = "TargetVector";
      r.timeField = "RunTime";
      r.ease = GameObjRoationManager::kEase;
      v.push_back({"GameObjRoationManager", false, false, false, {r}});
    }
    v.push_back({"LightSwitchManager", false, false, false, {}, {{"MainLight", "/Sun"}}});
    v.push_back({"Stage0ShowTrigger",
                 false,
                 false,
                 false,
                 {rotateTo("ShowObj", Vec3(0), Stage0ShowTrigger::kTurnTime,
                           Stage0ShowTrigger::kTurnEase)}});
    {
      // Both halves go to world x = 0 and z = 0 at their own height. The class's default time
      // holds until the entry gives RunTime.
      Role l = fixedMove("ShowObjL", Vec3(0), xz, Stage0showTrigger2::kDefaultRunTime);
      l.timeField = "RunTime";
      // A copy with another field name keeps the two halves at the same time, axes and place.
      Role r = l;
      r.field = "ShowObjR";
      v.push_back({"Stage0showTrigger2", false, false, false, {l, r}});
    }
    {
      Role r = moveTo("ObjList", "ObjTargetList", Stage0showTrigger3::kMoveTime);
      // Set by hand because moveTo() describes a single piece. Piece j starts j/60 s after the
      // entry, so piece 30 starts half a second late. Targets and rotations are collected in lists
      // parallel to the pieces.
      r.list = true;
      r.interval = 1.0f / 60;  // one piece a frame
      r.rotationTarget = "ObjTargetRoateList";
      v.push_back({"Stage0showTrigger3", false, false, false, {r}});
    }
    {
      Role base = still("baseObj");
      Role dis = still("DisObj");
      Role snow = still("SnowObj");
      v.push_back({"Stage0showTrigger4",
                   false,
                   false,
                   false,
                   {snow, dis, fixedMove("LObj", Vec3(0), xyz, Stage0showTrigger4::kCloseTime),
                    fixedMove("RObj", Vec3(0), xyz, Stage0showTrigger4::kCloseTime), base}});
    }
    v.push_back({"Stage0showTrigger5",
                 false,
                 false,
                 false,
                 {moveTo("Obj1", "obj1TargetVecotr", Stage0showTrigger5::kMoveTime),
                  moveTo("Obj2", "obj2TargetVecotr", Stage0showTrigger5::kMoveTime)}});
    // The target field takes a number, not a vector, so the general MoveTo path would write the
    // wrong type. The placer recognises this class by its name and writes the height or the rise
    // itself.
    v.push_back({"Stage2IceFloatManager",
                 false,
                 false,
                 false,
                 {moveTo("IceObject", "addHeight", 0, "overTime")}});  // special-cased below
    v.push_back({"Stage2MovingFloorM1",
                 false,
                 false,
                 false,
                 {moveBy("obj1", Stage2MovingFloorM1::kObj1Step, Stage2MovingFloorM1::kObj1Time),
                  moveBy("obj2", Stage2MovingFloorM1::kObj2Step, Stage2MovingFloorM1::kObj2Time),
                  moveBy("fishesObj", Stage2MovingFloorM1::kFishesStep,
                         Stage2MovingFloorM1::kFishesTime)}});
    {
      std::vector<Role> walls;
      const char* objs[] = {"FloorObj", "FloorObj2", "FloorObj3"};
      const char* tos[] = {"ToHeight", "ToHeight2", "ToHeight3"};
      const char* times[] = {"AniTime", "AniTime2", "AniTime3"};
      for (int i = 0; i < 3; ++i) {
        Role r = moveTo(objs[i], tos[i], 0, times[i]);
        // Just the y of the author's target is written to the ToHeight field; the wall keeps its x
        // and z.
        r.heightTarget = true;
        // The first wall is required, the second and third may be left out.
        r.optional = i > 0;
        walls.push_back(r);
      }
      v.push_back({"Stage32AniWallsManager", false, false, false, walls});
    }
    v.push_back({"Stage3FloorTrigger",
                 false,
                 false,
                 false,
                 {height("floorObj", Stage3FloorTrigger::kHeight, Stage3FloorTrigger::kTime)}});
    {
      // The zero step and zero time are placeholders: the rise is read from targetHeight and the
      // duration from runTime. Without targetHeight the piece stays at its height.
      Role r = moveBy("MountainsObj", Vec3(0), 0);
      r.byHeightField = "targetHeight";
      r.timeField = "runTime";
      v.push_back({"Stage3MountainTrigger", false, false, false, {r}});
    }
    v.push_back({"Stage3SnowTrigger",
                 false,
                 false,
                 false,
                 {rotateTo("SnowManObjHat", Stage3SnowTrigger::kHatTurn, Stage3SnowTrigger::kTime,
                           Ease::Linear)}});
    v.push_back({"Stage3TreeTrigger",
                 false,
                 false,
                 false,
                 {moveBy("treeObj", Stage3TreeTrigger::kRise, Stage3TreeTrigger::kTime)}});
    v.push_back({"Stage4BoatManager",
                 false,
                 false,
                 false,
                 {moveTo("BoatObj", "TargetLocationVector", 0, "MoveTime")}});
    v.push_back({"Stage6ObjHMoveManager",
                 false,
                 false,
                 false,
                 {optionalRole(moveTo("Move1Obj", "Target1Vector", 0, "overTime")),
                  optionalRole(moveTo("Move2Obj", "Target2Vector", 0, "overTime")),
                  optionalRole(moveTo("Move3Obj", "Target3Vector", 0, "overTime"))}});
    v.push_back({"Stage8TrainStayTrigger",
                 false,
                 false,
                 false,
                 {moveTo("TrainObj", "TargetVector", Stage8TrainStayTrigger::kTime, nullptr,
                         Stage8TrainStayTrigger::kEase)}});
    // Passing an interval to height() is what makes this field a list; the same holds for the
    // other height() and rotateTo() roles below that pass one.
    v.push_back({"FloorController",
                 false,
                 false,
                 false,
                 {height("MovingFloorList", FloorController::kHeight, FloorController::kTime,
                         FloorController::kInterval)}});
    v.push_back({"DroppingController",
                 false,
                 false,
                 false,
                 {height("DroppingShowList", DroppingController::kHeight, DroppingController::kTime,
                         DroppingController::kInterval)}});
    {
      Role r =
          moveBy("FishesList", Vec3(0, 0, Stage2FishesManager::kSwim), Stage2FishesManager::kTime);
      r.list = true;
      r.interval = Stage2FishesManager::kInterval;
      // Odd pieces get the negated step: piece 0 goes by +kSwim along z, piece 1 by -kSwim, piece
      // 2 by +kSwim again.
      r.alternate = true;
      v.push_back({"Stage2FishesManager", false, false, false, {r}});
    }
    v.push_back({"Stage32FloorsFallManager",
                 false,
                 false,
                 false,
                 {height("floorList", Stage32FloorsFallManager::kHeight,
                         Stage32FloorsFallManager::kTime, Stage32FloorsFallManager::kInterval)}});
    {
      Role r = moveTo("FloorShowList", "targetVectorList", Stage4FloorController::kTime);
      r.list = true;
      r.interval = Stage4FloorController::kInterval;
      v.push_back({"Stage4FloorController", false, false, false, {r}});
    }
    // The pieces turn to world rotation zero, whatever the heading of the track is at their place.
    v.push_back(
        {"Stage8RotationFloorManager",
         false,
         false,
         false,
         {rotateTo("MovingFloorList", Vec3(0), Stage8RotationFloorManager::kTime,
                   Stage8RotationFloorManager::kEase, Stage8RotationFloorManager::kInterval)}});
    // A list, a single piece and a still one in one class: DownFloor passes no interval, so it is
    // not a list and starts at the entry.
    v.push_back({"Stage3ShowTrigger",
                 false,
                 false,
                 false,
                 {height("MovingShowList", Stage3ShowTrigger::kShowHeight,
                         Stage3ShowTrigger::kShowTime, Stage3ShowTrigger::kShowInterval),
                  height("DownFloor", Stage3ShowTrigger::kDownHeight, Stage3ShowTrigger::kDownTime),
                  still("UpFloor")}});
    // A class without roles can still be given pieces: the placer sets them down unmoved under
    // whatever field name the entry uses.
    v.push_back({"FogController", false, false, false, {}});
    v.push_back({"FogTransferManager", false, false, false, {}});
    v.push_back({"Stage3EndEnvirTrigger", false, false, false, {}, {{"mainLight", "/Sun"}}});
    v.push_back({"Stage4SwitchLightManager",
                 false,
                 false,
                 false,
                 {still("DisObj")},
                 {{"MainLight", "/Sun"}}});
    v.push_back({"Stage4FianlFXManager", false, false, false, {}, {{"MainLight", "/Sun"}}});
    // Moves along world z alone. A target of the author's that differs from the start in x or y is
    // refused by the placer.
    v.push_back({"DoorKeyController",
                 false,
                 false,
                 false,
                 {fixedMove("Door", Vec3(0, 0, DoorKeyController::kOpenZ), z,
                            DoorKeyController::kTime, DoorKeyController::kEase)}});
    // The one rule with squareVolume set: the default volume gets the track's width in z as well
    // as in x.
    v.push_back({"TrainKeyController",
                 false,
                 false,
                 true,
                 {fixedMove("Train", Vec3(0, 0, TrainKeyController::kOpenZ), z,
                            TrainKeyController::kTime, TrainKeyController::kEase)}});
    // The reference is a default. A CammeraObj given in the entry's fields takes its place.
    v.push_back({"DoorOpenController", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    v.push_back({"TrainCameraOpen", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    {
      Role front = fixedMove("FontTrain", Stage8MovingTrainTrigger::kFrontTo, xyz,
                             Stage8MovingTrainTrigger::kFrontTime);
      // The front train starts when the motion of AllTrain is over: with 3 s for AllTrain and an
      // entry at 20 s it would start at 23 s.
      front.delay = Stage8MovingTrainTrigger::kAllTrainTime;
      v.push_back({"Stage8MovingTrainTrigger",
                   false,
                   false,
                   false,
                   {fixedMove("AllTrain", Stage8MovingTrainTrigger::kAllTrainTo, xyz,
                              Stage8MovingTrainTrigger::kAllTrainTime,
                              Stage8MovingTrainTrigger::kAllTrainEase),
                    front}});
    }
    v.push_back({"Stage3BirdTrigger",
                 false,
                 false,
                 false,
                 {Role{"birdObj", Kind::Follow}},
                 {{"mainCarObj", "/MainLine"}}});
    {
      // The three stones differ in their field name alone. All are optional, so an entry may drop
      // one, two or three.
      Role s{"obj1", Kind::Fall};
      s.optional = true;
      Role s2 = s, s3 = s;
      s2.field = "obj2";
      s3.field = "obj3";
      v.push_back({"FallingStoneManager", false, false, false, {s, s2, s3}});
    }
    v.push_back({"ShowObjectManager", false, false, false, {still("gameObj")}});
    v.push_back({"Stage4LightObjManager",
                 false,
                 false,
                 false,
                 {still("lightObj", true), still("disPlayObj", true)}});
    {
      // One Role serves two classes. push_back takes a copy, so changing the step and time
      // afterwards leaves the first rule as it was.
      Role r{"object", Kind::PingPong};
      r.by = Stage2FloatShow::kLoopTo;
      r.time = Stage2FloatShow::kLegTime;
      v.push_back({"Stage2FloatShow", true, true, false, {r}});
      r.by = Stage2SeaManager::kLoopTo;
      r.time = Stage2SeaManager::kLegTime;
      v.push_back({"Stage2SeaManager", true, true, false, {r}});
      // fixedMove() is used for its world place and its axes, then the kind is changed to a loop.
      // Unlike the two loops above, this one has localLoop false, so it gets no anchor and its
      // place is a world one.
      Role f = fixedMove("object", Stage4FireFloorMoveManager::kLoopTo, xyz,
                         Stage4FireFloorMoveManager::kLegTime);
      f.kind = Kind::PingPong;
      v.push_back({"Stage4FireFloorMoveManager", true, false, false, {f}});
    }
    return v;
  }();
  return rules;
}

}  // namespace

// Compares the text exactly, so upper and lower case and the odd spellings in the table have to
// match the description. The result points into the constant table; the caller doesn't own it.
const ClassRule* ruleOf(const std::string& name) {
  for (const ClassRule& r : classRules())
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace stagebuilder
