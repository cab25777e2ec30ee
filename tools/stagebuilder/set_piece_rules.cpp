#include "stagebuilder/set_piece_rules.h"

namespace stagebuilder {

Role still(const char* f, bool optional) {
  Role r{f, Kind::Static};
  r.optional = optional;
  return r;
}

namespace {

Role fixedMove(const char* f, Vec3 at, std::array<bool, 3> axes, float time,
               Ease e = Ease::Linear) {
  Role r{f, Kind::MoveFixed};
  r.fixedAt = at;
  r.fixes = axes;
  r.time = time;
  r.ease = e;
  return r;
}
Role height(const char* f, float h, float time, float interval = 0) {
  Role r = fixedMove(f, Vec3(0, h, 0), {false, true, false}, time);
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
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
Role rotateTo(const char* f, Vec3 to, float time, Ease e, float interval = 0) {
  Role r{f, Kind::RotateTo};
  r.fixedRotation = to;
  r.time = time;
  r.ease = e;
  r.list = interval > 0;
  r.interval = interval;
  return r;
}
Role optionalRole(Role r) {
  r.optional = true;
  return r;
}

// Every class of src/scenery, with what its entry does (the behaviour of the scripts).
const std::vector<ClassRule>& classRules() {
  static const std::vector<ClassRule> rules = [] {
    std::vector<ClassRule> v;
    const std::array<bool, 3> xyz{true, true, true}, xz{true, false, true}, z{false, false, true};
    v.push_back({"GameObjMoveManager",
                 false,
                 false,
                 false,
                 {optionalRole(moveTo("MoveObj", "TargetVector", 0, "overTime"))}});
    {
      Role r{"RoationObj", Kind::RotateTo};
      r.target = "TargetVector";
      r.timeField = "RunTime";
      r.ease = Ease::InOutQuad;
      v.push_back({"GameObjRoationManager", false, false, false, {r}});
    }
    v.push_back({"LightSwitchManager", false, false, false, {}, {{"MainLight", "/Sun"}}});
    v.push_back({"Stage0ShowTrigger",
                 false,
                 false,
                 false,
                 {rotateTo("ShowObj", Vec3(0), 2.5f, Ease::InOutQuad)}});
    {
      Role l = fixedMove("ShowObjL", Vec3(0), xz, 2);
      l.timeField = "RunTime";
      Role r = l;
      r.field = "ShowObjR";
      v.push_back({"Stage0showTrigger2", false, false, false, {l, r}});
    }
    {
      Role r = moveTo("ObjList", "ObjTargetList", 12);
      r.list = true;
      r.interval = 1.0f / 60;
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
                   {snow, dis, fixedMove("LObj", Vec3(0), xyz, 0.5f),
                    fixedMove("RObj", Vec3(0), xyz, 0.5f), base}});
    }
    v.push_back({"Stage0showTrigger5",
                 false,
                 false,
                 false,
                 {moveTo("Obj1", "obj1TargetVecotr", 1), moveTo("Obj2", "obj2TargetVecotr", 1)}});
    v.push_back({"Stage2IceFloatManager",
                 false,
                 false,
                 false,
                 {moveTo("IceObject", "addHeight", 0, "overTime")}});  // special-cased below
    v.push_back({"Stage2MovingFloorM1",
                 false,
                 false,
                 false,
                 {moveBy("obj1", Vec3(7, 0, 0), 3), moveBy("obj2", Vec3(0, 0, -6), 1.5f),
                  moveBy("fishesObj", Vec3(50, 0, 0), 6.4f)}});
    {
      std::vector<Role> walls;
      const char* objs[] = {"FloorObj", "FloorObj2", "FloorObj3"};
      const char* tos[] = {"ToHeight", "ToHeight2", "ToHeight3"};
      const char* times[] = {"AniTime", "AniTime2", "AniTime3"};
      for (int i = 0; i < 3; ++i) {
        Role r = moveTo(objs[i], tos[i], 0, times[i]);
        r.heightTarget = true;
        r.optional = i > 0;
        walls.push_back(r);
      }
      v.push_back({"Stage32AniWallsManager", false, false, false, walls});
    }
    v.push_back({"Stage3FloorTrigger", false, false, false, {height("floorObj", 14, 2)}});
    {
      Role r = moveBy("MountainsObj", Vec3(0), 0);
      r.byHeightField = "targetHeight";
      r.timeField = "runTime";
      v.push_back({"Stage3MountainTrigger", false, false, false, {r}});
    }
    v.push_back({"Stage3SnowTrigger",
                 false,
                 false,
                 false,
                 {rotateTo("SnowManObjHat", Vec3(0, 0, 30), 0.3f, Ease::Linear)}});
    v.push_back(
        {"Stage3TreeTrigger", false, false, false, {moveBy("treeObj", Vec3(0, 3, 0), 0.2f)}});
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
                 {moveTo("TrainObj", "TargetVector", 0.7f, nullptr, Ease::InOutQuad)}});
    v.push_back(
        {"FloorController", false, false, false, {height("MovingFloorList", 0.28f, 0.7f, 1.5f)}});
    v.push_back(
        {"DroppingController", false, false, false, {height("DroppingShowList", 5, 0.4f, 0.2f)}});
    {
      Role r = moveBy("FishesList", Vec3(0, 0, 50), 3);
      r.list = true;
      r.interval = 2;
      r.alternate = true;
      v.push_back({"Stage2FishesManager", false, false, false, {r}});
    }
    v.push_back(
        {"Stage32FloorsFallManager", false, false, false, {height("floorList", -100, 1, 0.2f)}});
    {
      Role r = moveTo("FloorShowList", "targetVectorList", 0.5f);
      r.list = true;
      r.interval = 0.2f;
      v.push_back({"Stage4FloorController", false, false, false, {r}});
    }
    v.push_back({"Stage8RotationFloorManager",
                 false,
                 false,
                 false,
                 {rotateTo("MovingFloorList", Vec3(0), 0.2f, Ease::InOutQuad, 0.5f)}});
    v.push_back(
        {"Stage3ShowTrigger",
         false,
         false,
         false,
         {height("MovingShowList", 6, 1.5f, 2), height("DownFloor", -300, 2), still("UpFloor")}});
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
    v.push_back({"DoorKeyController",
                 false,
                 false,
                 false,
                 {fixedMove("Door", Vec3(0, 0, 150), z, 2, Ease::OutExpo)}});
    v.push_back({"TrainKeyController",
                 false,
                 false,
                 true,
                 {fixedMove("Train", Vec3(0, 0, 304), z, 4, Ease::OutExpo)}});
    v.push_back({"DoorOpenController", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    v.push_back({"TrainCameraOpen", false, false, false, {}, {{"CammeraObj", "/MainCamera"}}});
    {
      Role front = fixedMove("FontTrain", Vec3(0, 0, 5.5f), xyz, 1.4f);
      front.delay = 5.5f;
      v.push_back({"Stage8MovingTrainTrigger",
                   false,
                   false,
                   false,
                   {fixedMove("AllTrain", Vec3(0, 0, -30.5f), xyz, 5.5f, Ease::InOutQuad), front}});
    }
    v.push_back({"Stage3BirdTrigger",
                 false,
                 false,
                 false,
                 {Role{"birdObj", Kind::Follow}},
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
    v.push_back({"Stage4LightObjManager",
                 false,
                 false,
                 false,
                 {still("lightObj", true), still("disPlayObj", true)}});
    {
      Role r{"object", Kind::PingPong};
      r.by = Vec3(0, 0.8f, 0);
      r.time = 2;
      v.push_back({"Stage2FloatShow", true, true, false, {r}});
      r.by = Vec3(-130, 0, 0);
      r.time = 110;
      v.push_back({"Stage2SeaManager", true, true, false, {r}});
      Role f = fixedMove("object", Vec3(-6, 1.65f, 1084), xyz, 40);
      f.kind = Kind::PingPong;
      v.push_back({"Stage4FireFloorMoveManager", true, false, false, {f}});
    }
    return v;
  }();
  return rules;
}

}  // namespace

const ClassRule* ruleOf(const std::string& name) {
  for (const ClassRule& r : classRules())
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace stagebuilder
