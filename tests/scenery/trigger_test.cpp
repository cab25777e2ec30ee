// The trigger test of every scenery script: "runner only" scripts ignore a collider without the
// runner's tag, "any collider" scripts act on it.
#include <sstream>
#include <string>
#include <vector>

#include "scenery_test_support.h"

namespace {

using scenerytest::volume;

// One script to try: the JSON of its component, which goes on the volume /V, and which of the
// test's two paths applies. With runnerOnly set, the stone must change nothing and the runner must
// then change something; without it, the stone alone must change something.
struct Row {
  const char* component;
  bool runnerOnly;
};

// The paths name objects of the shared test scene, plus /Rock and Spark, which the test adds
// itself. A row needs parameters whose effect shows in state() within half a second: a target
// equal to the piece's own pose would look the same as a script that did nothing.
const Row kRows[] = {
    // Trigger-started tweens.
    {R"({"class": "GameObjMoveManager", "MoveObj": "/A", "TargetVector": [4, 6, 8], "overTime": 1})",
     true},
    {R"({"class": "GameObjRoationManager", "RoationObj": "/A", "RunTime": 0.5, "TargetVector": [0, 90, 0]})",
     true},
    {R"({"class": "LightSwitchManager", "MainLight": "/Sun", "RunTime": 0.5, "TargetVector": [20, 40, 0]})",
     true},
    {R"({"class": "Stage0ShowTrigger", "ShowObj": "/C"})", true},
    {R"({"class": "Stage0showTrigger2", "ShowObjL": "/A", "ShowObjR": "/B"})", true},
    {R"({"class": "Stage0showTrigger5", "Obj1": "/A", "Obj2": "/B", "obj1TargetVecotr": [1, 1, 1], "obj2TargetVecotr": [2, 2, 2]})",
     true},
    {R"({"class": "Stage2IceFloatManager", "IceObject": "/A", "overTime": 1, "addHeight": 2})",
     true},
    {R"({"class": "Stage2MovingFloorM1", "obj1": "/A", "obj2": "/B", "fishesObj": "/C"})", true},
    {R"({"class": "Stage32AniWallsManager", "FloorObj": "/A", "ToHeight": 9, "AniTime": 1})", true},
    {R"({"class": "Stage3FloorTrigger", "floorObj": "/A"})", true},
    {R"({"class": "Stage3MountainTrigger", "MountainsObj": "/A", "runTime": 1, "targetHeight": 3})",
     true},
    {R"({"class": "Stage3SnowTrigger", "SnowManObjHat": "/C"})", false},
    {R"({"class": "Stage3TreeTrigger", "treeObj": "/A"})", false},
    {R"({"class": "Stage4BoatManager", "BoatObj": "/A", "TargetLocationVector": [9, 0, 9], "MoveTime": 1})",
     true},
    {R"({"class": "Stage6ObjHMoveManager", "Move1Obj": "/A", "Target1Vector": [1, 1, 1], "overTime": 1})",
     true},
    {R"({"class": "Stage8TrainStayTrigger", "TrainObj": "/A", "TargetVector": [0, 0, -3]})", true},
    // Timed sequences.
    {R"({"class": "FloorController", "MovingFloorList": ["/A"]})", false},
    {R"({"class": "DroppingController", "DroppingShowList": ["/B"]})", false},
    {R"({"class": "Stage2FishesManager", "FishesList": ["/A"]})", false},
    {R"({"class": "Stage32FloorsFallManager", "floorList": ["/A"]})", true},
    {R"({"class": "Stage4FloorController", "FloorShowList": ["/A"], "targetVectorList": [[0, 0, 0]]})",
     false},
    {R"({"class": "Stage8RotationFloorManager", "MovingFloorList": ["/C"]})", true},
    {R"({"class": "Stage0showTrigger3", "ObjList": ["/A"], "ObjTargetList": [[0, 0, 0]], "ObjTargetRoateList": [[0, 0, 0]]})",
     true},
    {R"({"class": "Stage3ShowTrigger", "MovingShowList": ["/A"], "DownFloor": "/B", "UpFloor": "/C"})",
     true},
    // Fog and light.
    {R"({"class": "FogController"})", false},
    {R"({"class": "FogTransferManager", "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 1], "changeTime": 1})",
     true},
    {R"({"class": "Stage3EndEnvirTrigger", "mainLight": "/Sun"})", true},
    {R"({"class": "Stage4SwitchLightManager", "DisObj": "/B", "MainLight": "/Sun"})", true},
    {R"({"class": "Stage4FianlFXManager", "EffectObj": "Spark", "positionVector": [1, 2, 3], "MainLight": "/Sun", "lightColor": [1, 0, 0, 1]})",
     true},
    // Set pieces and switches.
    {R"({"class": "DoorKeyController", "Door": "/A"})", false},
    {R"({"class": "TrainKeyController", "Train": "/A"})", false},
    {R"({"class": "DoorOpenController", "CammeraObj": "/C"})", false},
    {R"({"class": "TrainCameraOpen", "CammeraObj": "/C"})", false},
    {R"({"class": "Stage0showTrigger4", "SnowObj": "/D", "DisObj": "/B", "LObj": "/A", "RObj": "/C", "baseObj": "/D"})",
     true},
    {R"({"class": "Stage8MovingTrainTrigger", "AllTrain": "/A", "FontTrain": "/B"})", true},
    {R"({"class": "Stage3BirdTrigger", "birdObj": "/A", "mainCarObj": "/Runner"})", true},
    {R"({"class": "FallingStoneManager", "obj1": "/Rock"})", true},
    {R"({"class": "ShowObjectManager", "gameObj": "/A"})", true},
    {R"({"class": "Stage4LightObjManager", "lightObj": "/D"})", true},
};

// Loaded for each row, not just the FallingStoneManager one that names it, because state() looks
// up /Rock whatever the row.
constexpr const char* kRock = R"({"name": "Rock", "position": [100, 20, -100],
    "components": [{"class": "BoxCollider"}, {"class": "Body"}]})";

struct TriggerTest : scenerytest::SceneryTest {
  // Everything a scenery script may change, as text; the volume's own turning (a key's spin)
  // is left out, its being shown is not.
  std::string state() {
    std::ostringstream s;
    // Six significant digits make the text a coarse comparison: 100.00001 and 100 both print as
    // 100, so rounding noise in a pose does not count as a change.
    s.precision(6);
    // A script that acts on an object missing from this list could leave the text unchanged, so a
    // row that uses a new piece needs its path here as well.
    for (const char* p : {"/A", "/B", "/C", "/D", "/Rock"}) {
      bc::Object& o = t.obj(p);
      const bc::Vec3 pos = o.position(), e = o.euler();
      // The sign after the angles is the object's own active flag, which catches scripts that show
      // or hide a piece without moving it. With /A at (1, 5, 2) its entry starts "/A1,5,2|".
      s << p << pos.x << ',' << pos.y << ',' << pos.z << '|' << e.x << ',' << e.y << ',' << e.z
        << (o.activeSelf() ? "+" : "-") << ' ';
    }
    bc::Object& sun = t.obj("/Sun");
    const bc::Light& light = *sun.get<bc::Light>();
    const bc::Vec3 e = sun.euler();
    s << "sun" << e.x << ',' << e.y << ',' << e.z << (sun.activeSelf() ? "+" : "-")
      << light.intensity << ',' << light.color.r << light.color.g << light.color.b << ' ';
    const bc::SceneLook& look = t.world().look();
    // The number of root objects reveals one spawned or removed at the top level, even if no path
    // above names it.
    s << "fog" << look.fog << look.fogDensity << ',' << look.fogColor.r << look.fogColor.g
      << look.fogColor.b << ' ' << "roots" << t.world().roots().size() << ' ' << "volume"
      << t.obj("/V").activeSelf();
    return s.str();
  }
};

TEST_F(TriggerTest, RunnerOnlyScriptsIgnoreOtherCollidersAndAnyColliderScriptsDoNot) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.component);
    load(volume("V", row.component) + "," + kRock, R"({"name": "Spark"})");
    const std::string before = state();
    enter("/Stone", "/V");
    // Half a second is enough for a change to show, not for each tween to end: GameObjMoveManager,
    // taking /A from (1, 5, 2) to (4, 6, 8) in one second, is then about half-way, near (2.5, 5.5,
    // 5).
    t.frames(framesFor(0.5));
    if (!row.runnerOnly) {
      EXPECT_NE(state(), before) << "any collider sets it off";
      continue;
    }
    // The runner then enters the same scene, so an unchanged state here cannot pass for a script
    // that is simply dead: the same before text must stop matching after that second entry.
    EXPECT_EQ(state(), before) << "the stone set off a runner-only volume";
    enter("/Runner", "/V");
    t.frames(framesFor(0.5));
    EXPECT_NE(state(), before) << "the runner's entry did nothing";
  }
}

}  // namespace
