// The trigger-started tweens: who sets a volume off, where each piece goes, in what time and ease.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "scenery_test_support.h"

namespace {

using scenerytest::near;
using scenerytest::nearAngles;
using scenerytest::volume;

struct Motion {
  std::string piece;
  bool rotation;  // world Euler angles instead of world position
  // Absolute even for scripts that take an offset: raising /A from y 5 by 2 is written as y 7.
  bc::Vec3 target;
  double time;  // seconds
  // Read only by the quarter-way check, which is made for positions and not for turns. A quarter
  // of the way in, Linear has covered 0.25 of the distance and InOutQuad 2 * 0.25 * 0.25 = 0.125.
  bc::Ease ease = bc::Ease::Linear;
};

struct Row {
  const char* name;
  std::string component;
  bool runnerOnly;
  std::vector<Motion> motions;
  std::vector<std::string> still;  // pieces that must not move at all
};

// Built on the first call and kept for the rest of the run, so the checks can hold pointers to the
// motions inside it.
const std::vector<Row>& rows() {
  using bc::Ease;
  // The targets are worked out from the shared scene, where /A stands at (1, 5, 2) and /B at (3,
  // 4, -2). Stage3MountainTrigger with height -3 takes /B from y 4 to y 1, whereas
  // Stage3FloorTrigger takes it to y 14 outright. Moving those objects in the scene means
  // reworking the rows that keep a coordinate or add to one.
  static const std::vector<Row> r = {
      {"GameObjMoveManager",
       R"({"class": "GameObjMoveManager", "MoveObj": "/A", "TargetVector": [4, 6, 8], "overTime": 1})",
       true,
       {{"/A", false, {4, 6, 8}, 1}},
       {"/B", "/C"}},
      {"GameObjMoveManager without its piece",
       R"({"class": "GameObjMoveManager", "TargetVector": [4, 6, 8], "overTime": 1})",
       true,
       {},
       {"/A", "/B", "/C"}},
      {"GameObjRoationManager",
       R"({"class": "GameObjRoationManager", "RoationObj": "/A", "RunTime": 0.5, "TargetVector": [0, 90, 0]})",
       true,
       {{"/A", true, {0, 90, 0}, 0.5, Ease::InOutQuad}},
       {"/B"}},
      {"LightSwitchManager",
       R"({"class": "LightSwitchManager", "MainLight": "/Sun", "RunTime": 1.5, "TargetVector": [20, 40, 0]})",
       true,
       {{"/Sun", true, {20, 40, 0}, 1.5, Ease::InOutQuad}},
       {"/A"}},
      {"Stage0ShowTrigger",
       R"({"class": "Stage0ShowTrigger", "ShowObj": "/C"})",
       true,
       {{"/C", true, {0, 0, 0}, 2.5, Ease::InOutQuad}},
       {"/A"}},
      {"Stage0showTrigger2 with its default time",
       R"({"class": "Stage0showTrigger2", "ShowObjL": "/A", "ShowObjR": "/B"})",
       true,
       {{"/A", false, {0, 5, 0}, 2}, {"/B", false, {0, 4, 0}, 2}},
       {"/C"}},
      {"Stage0showTrigger5",
       R"({"class": "Stage0showTrigger5", "Obj1": "/A", "Obj2": "/B", "obj1TargetVecotr": [1, 1, 1], "obj2TargetVecotr": [-4, 0, 3]})",
       true,
       {{"/A", false, {1, 1, 1}, 1}, {"/B", false, {-4, 0, 3}, 1}},
       {"/C"}},
      {"Stage2IceFloatManager raising",
       R"({"class": "Stage2IceFloatManager", "IceObject": "/A", "overTime": 1, "addHeight": 2})",
       true,
       {{"/A", false, {1, 7, 2}, 1}},
       {}},
      {"Stage2IceFloatManager to a height",
       R"({"class": "Stage2IceFloatManager", "IceObject": "/A", "overTime": 1, "addHeight": 2, "addFlg": false})",
       true,
       {{"/A", false, {1, 2, 2}, 1}},
       {}},
      {"Stage2MovingFloorM1",
       R"({"class": "Stage2MovingFloorM1", "obj1": "/A", "obj2": "/B", "fishesObj": "/C"})",
       true,
       {{"/A", false, {8, 5, 2}, 3},
        {"/B", false, {3, 4, -8}, 1.5},
        {"/C", false, {48, 1, 6}, 6.4}},
       {}},
      {"Stage32AniWallsManager with three walls",
       R"({"class": "Stage32AniWallsManager", "FloorObj": "/A", "ToHeight": 9, "AniTime": 1,
           "FloorObj2": "/B", "ToHeight2": -1, "AniTime2": 2, "FloorObj3": "/C", "ToHeight3": 3, "AniTime3": 0.5})",
       true,
       {{"/A", false, {1, 9, 2}, 1}, {"/B", false, {3, -1, -2}, 2}, {"/C", false, {-2, 3, 6}, 0.5}},
       {}},
      {"Stage32AniWallsManager with one wall",
       R"({"class": "Stage32AniWallsManager", "FloorObj": "/A", "ToHeight": 9, "AniTime": 1, "ToHeight2": 7, "AniTime2": 1})",
       true,
       {{"/A", false, {1, 9, 2}, 1}},
       {"/B", "/C"}},
      {"Stage3FloorTrigger",
       R"({"class": "Stage3FloorTrigger", "floorObj": "/B"})",
       true,
       {{"/B", false, {3, 14, -2}, 2}},
       {"/A"}},
      {"Stage3MountainTrigger",
       R"({"class": "Stage3MountainTrigger", "MountainsObj": "/B", "runTime": 1.5, "targetHeight": -3})",
       true,
       {{"/B", false, {3, 1, -2}, 1.5}},
       {"/A"}},
      {"Stage3SnowTrigger",
       R"({"class": "Stage3SnowTrigger", "SnowManObjHat": "/C"})",
       false,
       {{"/C", true, {0, 0, 30}, 0.3}},
       {"/A"}},
      {"Stage3TreeTrigger",
       R"({"class": "Stage3TreeTrigger", "treeObj": "/A"})",
       false,
       {{"/A", false, {1, 8, 2}, 0.2}},
       {"/B"}},
      {"Stage4BoatManager",
       R"({"class": "Stage4BoatManager", "BoatObj": "/B", "TargetLocationVector": [9, 0, 9], "MoveTime": 2})",
       true,
       {{"/B", false, {9, 0, 9}, 2}},
       {"/A"}},
      {"Stage6ObjHMoveManager with only its second piece",
       R"({"class": "Stage6ObjHMoveManager", "Move2Obj": "/B", "Target1Vector": [1, 1, 1], "Target2Vector": [5, 5, 5], "overTime": 1})",
       true,
       {{"/B", false, {5, 5, 5}, 1}},
       {"/A", "/C"}},
      {"Stage6ObjHMoveManager with three pieces",
       R"({"class": "Stage6ObjHMoveManager", "Move1Obj": "/A", "Move2Obj": "/B", "Move3Obj": "/C",
           "Target1Vector": [1, 1, 1], "Target2Vector": [5, 5, 5], "Target3Vector": [-5, 0, 0], "overTime": 0.5})",
       true,
       {{"/A", false, {1, 1, 1}, 0.5},
        {"/B", false, {5, 5, 5}, 0.5},
        {"/C", false, {-5, 0, 0}, 0.5}},
       {}},
      {"Stage8TrainStayTrigger",
       R"({"class": "Stage8TrainStayTrigger", "TrainObj": "/A", "TargetVector": [0, 0, -3]})",
       true,
       {{"/A", false, {0, 0, -3}, 0.7, Ease::InOutQuad}},
       {"/B"}},
  };
  return r;
}

struct Pose {
  bc::Vec3 position, euler;
};

struct TriggerTweensTest : scenerytest::SceneryTest {
  // Keyed by path, so a snapshot taken before the entry can be compared piece by piece with a
  // later one. The test looks pieces up with at(), which throws for an absent key, so a row may
  // name only these four paths in motions and still.
  std::map<std::string, Pose> poses() {
    std::map<std::string, Pose> out;
    for (const char* p : {"/A", "/B", "/C", "/Sun"})
      out[p] = {t.obj(p).position(), t.obj(p).euler()};
    return out;
  }
};

// Each piece goes to its target in its time and ease, starting in the entry's frame; a runner-only
// volume ignores the stone, an any-collider volume acts on it.
TEST_F(TriggerTweensTest, EachScriptMovesItsPiecesToTheirTargetsInTheirTimes) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    load(volume("V", row.component));
    const auto authored = poses();

    enter("/Stone", "/V");
    if (row.runnerOnly) {
      t.frames(framesFor(1));
      // Compares the four poses rather than the row's own pieces, so a stone that sets off the
      // wrong piece is caught too.
      for (const auto& [path, pose] : poses()) {
        EXPECT_TRUE(near(pose.position, authored.at(path).position))
            << path << " moved for the stone";
        EXPECT_TRUE(nearAngles(pose.euler, authored.at(path).euler))
            << path << " turned for the stone";
      }
      // The timeline below starts at this entry, or at the stone's when any collider will do; in
      // that case the runner is not sent in.
      enter("/Runner", "/V");
    }

    // Checks along the timeline, in seconds since the entry frame began.
    struct Check {
      double at;
      const Motion* motion;
      enum { Quarter, NotYet, Arrived } what;
    };
    std::vector<Check> checks;
    for (const Motion& m : row.motions) {
      if (!m.rotation) checks.push_back({m.time / 4, &m, Check::Quarter});
      // The 0.1 s margin has to stay below the shortest time in the table: Stage3TreeTrigger takes
      // 0.2 s, so its checks fall at 0.05 s, 0.1 s and one frame after 0.2 s.
      checks.push_back({m.time - 0.1, &m, Check::NotYet});
      checks.push_back({m.time + t.dt, &m, Check::Arrived});
    }
    // Frames only run forward, so the checks of pieces with different times have to be
    // interleaved. In Stage2MovingFloorM1, /B arrives at 1.5 s, before the late check of /A at 2.9
    // s and that of /C at 6.3 s, although /A is listed first.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const Check& a, const Check& b) { return a.at < b.at; });
    int done = 1;  // the entry frame
    for (const Check& c : checks) {
      // Frame numbers count from the entry frame, so only the difference from those already run is
      // stepped.
      const int frame = framesFor(c.at);
      t.frames(frame - done);
      done = std::max(done, frame);
      const Motion& m = *c.motion;
      bc::Object& o = t.obj(m.piece);
      const Pose from = authored.at(m.piece);
      switch (c.what) {
        case Check::Quarter: {
          // The share of the time comes from the whole frames run, not from a fixed 0.25, since a
          // quarter of the time need not fall on a frame boundary: 0.7 s / 4 is 0.175 s, which
          // would be 10.5 frames at 60 a second.
          const float f = bc::ease(m.ease, static_cast<float>(done * t.dt / m.time));
          EXPECT_TRUE(near(o.position(), from.position + (m.target - from.position) * f, 0.01f))
              << m.piece << " a quarter of the way in";
          break;
        }
        case Check::NotYet:
          // The tolerances are tight, so that being merely close does not count as arrival.
          // Stage8TrainStayTrigger slows towards its end: 0.1 s early it still has 2 * (0.1 /
          // 0.7)^2, about 4%, of its 7.1 units to go, roughly 0.3.
          if (m.rotation)
            EXPECT_FALSE(nearAngles(o.euler(), m.target, 0.01f)) << m.piece << " turned too soon";
          else
            EXPECT_FALSE(near(o.position(), m.target, 1e-4f)) << m.piece << " arrived too soon";
          break;
        case Check::Arrived:
          if (m.rotation)
            EXPECT_TRUE(nearAngles(o.euler(), m.target)) << m.piece;
          else
            EXPECT_TRUE(near(o.position(), m.target)) << m.piece;
          break;
      }
    }
    // Gives a late movement time to show before the still pieces are compared. The row without its
    // piece has no checks, so for it these are the only frames stepped here after the runner's
    // entry.
    t.frames(framesFor(0.5));
    for (const std::string& p : row.still) {
      EXPECT_TRUE(near(t.obj(p).position(), authored.at(p).position)) << p << " moved";
      EXPECT_TRUE(nearAngles(t.obj(p).euler(), authored.at(p).euler)) << p << " turned";
    }
  }
}

// A second entry reckons a relative target from where the piece then stands, even mid-way; an
// absolute height is the same height again.
TEST_F(TriggerTweensTest, SecondEntryWhileMovingReckonsFromWhereThePieceStands) {
  struct Case {
    const char* component;
    const char* piece;
    double time;      // of one tween
    // Has to be shorter than time, or the first tween would be over before the second entry.
    double secondAt;  // when the runner comes back, seconds after the first entry
    bool relative;
    float dy;  // the offset, or the absolute height
  } cases[] = {
      {R"({"class": "Stage3TreeTrigger", "treeObj": "/A"})", "/A", 0.2, 0.1, true, 3},
      {R"({"class": "Stage3MountainTrigger", "MountainsObj": "/B", "runTime": 1.5, "targetHeight": 4})",
       "/B", 1.5, 0.5, true, 4},
      {R"({"class": "Stage2IceFloatManager", "IceObject": "/A", "overTime": 1, "addHeight": 1.5})",
       "/A", 1, 0.4, true, 1.5},
      {R"({"class": "Stage3FloorTrigger", "floorObj": "/B"})", "/B", 2, 0.5, false, 14},
      {R"({"class": "Stage2IceFloatManager", "IceObject": "/A", "overTime": 1, "addHeight": -2, "addFlg": false})",
       "/A", 1, 0.3, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    load(volume("V", c.component));
    bc::Object& piece = t.obj(c.piece);
    const bc::Vec3 authored = piece.position();
    enter("/Runner", "/V");
    untilAfterEntry(c.secondAt - 2 * t.dt);  // the two leave frames complete the wait
    leave("/Runner");
    const bc::Vec3 then = piece.position();
    // Without this the relative cases prove nothing: a piece still at its authored height gives
    // the same expected height whether the script reckons from there or from where it stands.
    ASSERT_GT(std::fabs(then.y - authored.y), 0.05f) << "the piece should be on its way";
    stepIn("/Runner", "/V");
    untilAfterEntry(c.time + t.dt);
    // Stage3TreeTrigger lifts /A by 3 in 0.2 s from y 5, so half-way it stands near 6.5 and the
    // second entry must end near 9.5, not at 8. Stage3FloorTrigger ends at 14 wherever /B was.
    const float expected = c.relative ? then.y + c.dy : c.dy;
    EXPECT_TRUE(near(piece.position(), {authored.x, expected, authored.z}));
  }
}

// A required reference left unset fails the load, naming the object and the field.
TEST_F(TriggerTweensTest, UnsetRequiredReferenceFailsTheLoad) {
  // A component that lacks a required reference, and the Class.field text the error must contain.
  // A key set to null, as in the FloorObj case, counts as unset just like an absent one.
  struct Case {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({"class": "Stage3TreeTrigger"})", "Stage3TreeTrigger.treeObj"},
      {R"({"class": "LightSwitchManager", "RunTime": 1})", "LightSwitchManager.MainLight"},
      {R"({"class": "Stage2MovingFloorM1", "obj1": "/A", "obj2": "/B"})",
       "Stage2MovingFloorM1.fishesObj"},
      {R"({"class": "Stage32AniWallsManager", "FloorObj": null})",
       "Stage32AniWallsManager.FloorObj"},
      {R"({"class": "Stage3ShowTrigger", "UpFloor": "/A"})", "Stage3ShowTrigger.DownFloor"},
      {R"({"class": "Stage4FianlFXManager", "MainLight": "/Sun"})",
       "Stage4FianlFXManager.EffectObj"},
      {R"({"class": "Stage0showTrigger4", "SnowObj": "/A", "DisObj": "/A", "LObj": "/A", "RObj": "/B"})",
       "Stage0showTrigger4.baseObj"},
      {R"({"class": "Stage3BirdTrigger", "birdObj": "/A"})", "Stage3BirdTrigger.mainCarObj"},
  };
  // This test calls loadError directly and not load(), so it sees to the render components itself;
  // the find avoids registering them twice.
  if (!t.registry.find("Light")) bc::registerRenderComponents(t.registry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string error = t.loadError(scenerytest::scene(volume("Gate", c.component)));
    // An empty error text fails both checks, so a load that gives no message does not pass.
    EXPECT_NE(error.find("/Gate"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

}  // namespace
