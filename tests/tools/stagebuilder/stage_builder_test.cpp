#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/math/euler.h"
#include "stagebuilder/scene_writer.h"
#include "support/scratch.h"

namespace stagebuilder {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using SceneJson = scene::Json;

// 120 bpm (a beat every 0.5 s) at 10 units per second: 5 units a beat.
constexpr const char* kBase = R"({
  "scene": "TestStage", "title": "Test", "music": "test", "tempo": 120, "speed": 10,
  "headings": {"first": [0, 0, 0], "second": [0, 90, 0]},
  "floor": {"width": 3},
  "turns": [4, 6, 9],
  "end": {"trigger": 14, "ending": 15, "runway": 2},
  "carousel": {"index": 0, "lightControl": "0#1", "previewStart": 0, "unlock": 0,
               "commonAward": "0#1", "firstAward": "1#50"}
})";

Json base() {
  return Json::parse(kBase);
}

SceneJson build(const Json& j) {
  return buildStage(parseDescription(j, "test.json"), BeatTimes::fromTempo(120, 64));
}

const SceneJson* child(const SceneJson& list, const std::string& name) {
  for (const auto& o : list)
    if (o["name"] == name) return &o;
  return nullptr;
}

// An object of the scene by its path, "/Markers/Turn000".
const SceneJson& at(const SceneJson& scene, const std::string& path) {
  const SceneJson* list = &scene["objects"];
  const SceneJson* found = nullptr;
  size_t from = 1;
  while (from <= path.size()) {
    const size_t slash = std::min(path.find('/', from), path.size());
    found = child(*list, path.substr(from, slash - from));
    if (!found) throw std::runtime_error("no object " + path);
    if (found->contains("children")) list = &(*found)["children"];
    from = slash + 1;
  }
  return *found;
}

const SceneJson& component(const SceneJson& object, const std::string& cls) {
  for (const auto& c : object["components"])
    if (c["class"] == cls) return c;
  throw std::runtime_error("no " + cls + " on " + object["name"].get<std::string>());
}

Vec3 vec(const SceneJson& j) {
  return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}
Vec3 positionOf(const SceneJson& o) {
  return o.contains("position") ? vec(o["position"]) : Vec3(0);
}
Vec3 rotationOf(const SceneJson& o) {
  return o.contains("rotation") ? vec(o["rotation"]) : Vec3(0);
}

MATCHER_P(Near, expected, "") {
  return glm::length(arg - expected) < 1e-3f;
}

std::vector<SceneJson> turnMarkers(const SceneJson& scene) {
  std::vector<SceneJson> out;
  for (const auto& o : at(scene, "/Markers")["children"])
    if (o["name"].get<std::string>().rfind("Turn", 0) == 0) out.push_back(o);
  return out;
}

struct TurnCase {
  const char* name;
  std::function<void(Json&)> edit;
  std::vector<Vec3> points;
  std::vector<float> times;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.name;
}

class TurnPoints : public ::testing::TestWithParam<TurnCase> {};

// Between turns the runner covers speed x time; after the speed change it covers 14 a second.
TEST_P(TurnPoints, LieWhereTheSpeedTakesTheRunnerByTheirBeat) {
  Json j = base();
  GetParam().edit(j);
  const SceneJson scene = build(j);
  const auto turns = turnMarkers(scene);
  ASSERT_EQ(turns.size(), GetParam().points.size());
  for (size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE("turn " + std::to_string(i));
    EXPECT_THAT(positionOf(turns[i]), Near(GetParam().points[i]));
    const SceneJson& m = component(turns[i], "TurnMarker");
    EXPECT_EQ(m["turn"], static_cast<int>(i));
    EXPECT_NEAR(m["time"].get<float>(), GetParam().times[i], 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stage, TurnPoints,
    ::testing::Values(
        TurnCase{"OneSpeed", [](Json&) {}, {{0, 0, 20}, {10, 0, 20}, {10, 0, 35}}, {2, 3, 4.5f}},
        // Change at 2.5 s: half a second at 10 then half at 14 on the second leg.
        TurnCase{"SpeedChange",
                 [](Json& j) {
                   j["speedChange"] = {{"beat", 5}};
                 },
                 {{0, 0, 20}, {12, 0, 20}, {12, 0, 41}},
                 {2, 3, 4.5f}},
        TurnCase{"StartHeadingSecond",
                 [](Json& j) { j["startHeading"] = "second"; },
                 {{20, 0, 0}, {20, 0, 10}, {35, 0, 10}},
                 {2, 3, 4.5f}},
        TurnCase{"StartBeatAndOrigin",
                 [](Json& j) {
                   j["startBeat"] = 2;
                   j["start"] = {1, 2, 3};
                 },
                 {{1, 2, 13}, {11, 2, 13}, {11, 2, 28}},
                 {2, 3, 4.5f}},
        // ChangeVector adds 90 degrees a tap; back in KeepFoward the toggle has gone on counting.
        TurnCase{"ChangeVectorThenKeepForward",
                 [](Json& j) {
                   j["turns"] = {4, 6, 8, 10};
                   j["modes"] = {
                       {{"beat", 3}, {"keepForward", false}, {"changeVector", {0, 90, 0}}},
                       {{"beat", 7}, {"keepForward", true}}};
                 },
                 {{0, 0, 20}, {10, 0, 20}, {10, 0, 10}, {20, 0, 10}},
                 {2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageMarkers, StandWhereTheRunnerIsAtTheirBeat) {
  Json j = base();
  j["stars"] = {{{"beat", 5}, {"side", 0.5}}};
  j["checkpoints"] = {{{"beat", 8}}};
  j["tilts"] = {{{"beat", 7}, {"angle", -8}}};
  j["hints"] = {{{"beat", 1}, {"showTime", 0.4}}};
  j["effects"] = {{{"beat", 10}, {"effect", "BeatBurst"}, {"offset", {0, 2, 1}}}};
  j["slides"] = {{{"start", 5.5}, {"end", 7.5}}};
  const SceneJson scene = build(j);
  struct Expect {
    const char* path;
    Vec3 floorPoint;  // where the runner is at the marker's beat
  };
  const Expect table[] = {
      // Turns at 2 s (0, 20), 3 s (10, 20) and 4.5 s (10, 35).
      {"/Markers/Hint000", {0, 0, 5}},         {"/Markers/SlideStart000", {7.5f, 0, 20}},
      {"/Markers/Tilt000", {10, 0, 25}},       {"/Markers/SlideEnd000", {10, 0, 27.5f}},
      {"/Markers/CheckPoint1", {10, 0, 30}},   {"/Markers/Effect000", {15, 0, 35}},
      {"/Markers/EndingTrigger", {35, 0, 35}}, {"/Markers/Ending", {40, 0, 35}},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.path);
    // Volumes stand 1.5 above the floor so they span the car.
    EXPECT_THAT(positionOf(at(scene, e.path)), Near(e.floorPoint + Vec3(0, 1.5f, 0)));
  }
  // The star sits half a unit to the right of the +x heading (toward -z), at car height.
  EXPECT_THAT(positionOf(at(scene, "/Markers/Star000")), Near(Vec3(5, 0.9f, 19.5f)));
  EXPECT_THAT(vec(component(at(scene, "/Markers/Effect000"), "FXManager")["positionVector"]),
              Near(Vec3(16, 2, 35)));

  const SceneJson& runner = component(at(scene, "/MainLine"), "MainLine");
  EXPECT_THAT(vec(runner["checkPoint1Vector"]), Near(Vec3(10, 0.25f, 30)));
  EXPECT_NEAR(runner["checkPoint1Time"].get<float>(), 4, 1e-5);
  EXPECT_EQ(runner["checkPoint1TargetInit"], true);  // two turns: back on the first heading
  // The press inside the slide is marked for the autoplayer.
  EXPECT_EQ(component(turnMarkers(scene)[1], "TurnMarker")["hold"], true);
  EXPECT_NEAR(component(turnMarkers(scene)[1], "TurnMarker")["holdEnd"].get<float>(), 3.75f, 1e-5);
  EXPECT_EQ(component(turnMarkers(scene)[0], "TurnMarker")["hold"], false);
}

// A revived run starts inside the checkpoint with nothing the volumes behind it set; the builder
// hands it the speed, the turn rule and the camera of that moment.
TEST(StageMarkers, CheckpointsCarryTheStateOfTheirMoment) {
  Json j = base();
  j["turns"] = {4, 6, 8, 10};
  j["speedChange"] = {{"beat", 5}};
  j["modes"] = {{{"beat", 5}, {"keepForward", false}, {"changeVector", {0, 90, 0}}},
                {{"beat", 7}, {"keepForward", true}},
                {{"beat", 8.5}, {"keepForward", false}, {"changeVector", {0, -90, 0}}}};
  j["camera"] = {{"offset", {-4, 9, -4}}, {"rotation", {50, 45, 0}}, {"smoothTime", 0.3}};
  j["cameras"] = {{{"beat", 6.5},
                   {"rotation", {40, 90, 0}},
                   {"time", 1},
                   {"offset", {-8, 9, 0}},
                   {"smoothTime", 0.2}}};
  j["checkpoints"] = {{{"beat", 9}}};
  j["end"] = {{"trigger", 13}, {"ending", 14}};
  const SceneJson scene = build(j);

  EXPECT_NO_THROW(component(at(scene, "/Markers/Restore1Speed"), "MainLineSpeedChangeManager"));
  const SceneJson& mode = component(at(scene, "/Markers/Restore1Mode"), "SwitchTargetManager");
  EXPECT_EQ(mode["TargetFlg"], false);
  EXPECT_THAT(vec(mode["TargetVector"]), Near(Vec3(0, -90, 0)));

  const SceneJson& runner = component(at(scene, "/MainLine"), "MainLine");
  EXPECT_THAT(vec(runner["InitCarmera1Vector"]), Near(Vec3(-8, 9, 0)));
  EXPECT_NEAR(runner["checktPoint1SmoothTime"].get<float>(), 0.2f, 1e-6);
  // The scene camera turned by the checkpoint's turn looks where the switch left it.
  const Vec3 sceneRot = rotationOf(at(scene, "/MainCamera"));
  const bc::Quat turned =
      bc::eulerToQuat(sceneRot) * bc::eulerToQuat(vec(runner["InitCarmera1Roation"]));
  EXPECT_THAT(bc::forwardOf(turned), Near(bc::forwardOf(bc::eulerToQuat(Vec3(40, 90, 0)))));
  // Three taps by beat 9: the toggle stands on the second heading.
  EXPECT_EQ(runner["checkPoint1TargetInit"], false);
  // Checkpoint 0 and the unused checkpoint 2 are the stage start.
  EXPECT_THAT(vec(runner["checkPoint2Vector"]), Near(Vec3(0, 0.25f, 0)));
  EXPECT_NEAR(runner["checkPoint0Time"].get<float>(), 0, 1e-6);
}

// Is a floor point inside the top face of some floor piece of the scene?
bool onSomePiece(const SceneJson& scene, Vec3 p) {
  for (const auto& o : at(scene, "/Track")["children"]) {
    if (o["name"].get<std::string>().rfind("Piece", 0) != 0) continue;
    const Vec3 local = glm::inverse(bc::eulerToQuat(rotationOf(o))) * (p - positionOf(o));
    const Vec3 half = vec(o["scale"]) * 0.5f;
    if (std::fabs(local.x) <= half.x && std::fabs(local.z) <= half.z) return true;
  }
  return false;
}

TEST(StageFloor, CarriesTheCorrectLineAndDropsAMissedTurn) {
  Json j = base();
  j["turns"] = {4, 6, 9, 10, 12};
  const SceneJson scene = build(j);
  std::vector<Vec3> line{Vec3(0)};
  for (const auto& t : turnMarkers(scene)) line.push_back(positionOf(t));
  line.push_back(positionOf(at(scene, "/Markers/Ending")) - Vec3(0, 1.5f, 0));
  for (size_t i = 0; i + 1 < line.size(); ++i)
    for (float f = 0; f <= 1; f += 0.05f) {
      const Vec3 p = glm::mix(line[i], line[i + 1], f);
      EXPECT_TRUE(onSomePiece(scene, p)) << "gap at " << p.x << ", " << p.z;
    }
  // Straight on past a corner, a car length beyond the corner square there is nothing.
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    const Vec3 in = glm::normalize(line[i] - line[i - 1]);
    EXPECT_FALSE(onSomePiece(scene, line[i] + in * (1.5f + 0.7f))) << "turn " << i - 1;
  }
  // The Wall volume lies under the whole track, fallDepth below it.
  const SceneJson& wall = at(scene, "/Track/Wall");
  EXPECT_EQ(wall["tag"], "Wall");
  EXPECT_NEAR(positionOf(wall).y + vec(wall["scale"]).y / 2, -6, 1e-5);
}

// The door opens by sliding to x = 364.6: the builder moves the track so that slide clears it.
TEST(StageFloor, TheEndDoorSlidesOffTheTrack) {
  Json j = base();
  j["turns"] = {4, 6};
  j["end"] = {{"trigger", 10}, {"ending", 13}, {"door", {{"width", 4}}}};
  const SceneJson scene = build(j);
  const SceneJson& door = at(scene, "/Track/Door");
  EXPECT_EQ(door["tag"], "Wall");
  const float trackX = positionOf(at(scene, "/Markers/Ending")).x;
  EXPECT_NEAR(positionOf(door).x, trackX, 1e-4);
  EXPECT_GT(364.6f - 2.0f, trackX + 1.5f);  // opened, its near edge is past the floor's edge
  EXPECT_EQ(component(at(scene, "/Markers/EndingTrigger"), "EndingTrigger")["DoorObj"],
            "/Track/Door");
}

// The guide line moves on from a marker once the runner is no further in x (toward the track's
// side) and no further in z than it. Its markers must keep that test right although the real
// runner strays up to half a frame's travel off the planned line.
TEST(StageGuideLine, MarkersStayAheadUntilPassedEvenOffTheLine) {
  Json j = base();
  j["turns"] = {4, 6, 8, 9, 11, 12, 14};
  j["guideLine"] = {{"spacing", 2}};
  j["end"] = {{"trigger", 17}, {"ending", 18}};
  const SceneJson scene = build(j);
  const SceneJson& guide = at(scene, "/GuideLine");
  const SceneJson& manager = component(guide, "HelpLineManager");
  EXPECT_EQ(manager["target"], true);
  std::vector<Vec3> markers;
  for (const auto& path : manager["pointsList"]) markers.push_back(positionOf(at(scene, path)));
  ASSERT_GT(markers.size(), 20u);
  for (const auto& m : guide["children"]) EXPECT_EQ(m["active"], false);

  std::vector<Vec3> line{Vec3(0)};
  for (const auto& t : turnMarkers(scene)) line.push_back(positionOf(t));
  line.push_back(positionOf(at(scene, "/Markers/Ending")) - Vec3(0, 1.5f, 0));
  for (const float stray : {-0.15f, 0.15f}) {
    SCOPED_TRACE(stray);
    size_t index = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const Vec3 along = glm::normalize(line[i + 1] - line[i]);
      const Vec3 side(along.z, 0, -along.x);
      const float length = glm::length(line[i + 1] - line[i]);
      for (float d = 0; d < length; d += 0.2f) {
        const Vec3 runner = line[i] + along * d + side * stray;
        const Vec3& m = markers[index];
        const bool ahead = m.x > runner.x || m.z > runner.z;
        if (!ahead && index + 1 < markers.size()) ++index;
        // The marker it waits on is never one the runner has left behind.
        const Vec3 back = runner - markers[index];
        ASSERT_FALSE(back.x > 1.5f && back.z > 1.5f) << "stuck on marker " << index;
      }
    }
    EXPECT_EQ(index, markers.size() - 1);
  }
}

// --- set pieces ---

struct VolumeCase {
  const char* name;
  Json place;  // the entry's beat / seconds / beforeTurn
  Vec3 at;     // where the runner is then, on the floor
  float yaw;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << c.name;
}

class SetPieceVolumes : public ::testing::TestWithParam<VolumeCase> {};

// The base track: +z to (0, 0, 20) at beat 4, +x to (10, 0, 20) at beat 6, +z again.
TEST_P(SetPieceVolumes, StandWhereTheRunnerIsAtTheirMoment) {
  Json j = base();
  Json entry = GetParam().place;
  entry["class"] = "FogController";
  j["setPieces"] = Json::array({entry});  // braces alone may copy `entry` instead of listing it
  const SceneJson scene = build(j);
  const SceneJson& v = at(scene, "/SetPieces/SP00_FogController");
  EXPECT_THAT(positionOf(v), Near(GetParam().at + Vec3(0, 1.5f, 0)));
  EXPECT_NEAR(rotationOf(v).y, GetParam().yaw, 1e-3);
  EXPECT_TRUE(component(v, "BoxCollider")["isTrigger"].get<bool>());
  EXPECT_NO_THROW(component(v, "FogController"));
}

INSTANTIATE_TEST_SUITE_P(
    Stage, SetPieceVolumes,
    ::testing::Values(
        VolumeCase{"AtABeat", {{"beat", 5}}, {5, 0, 20}, 90},
        VolumeCase{
            "BeatsBeforeATurn", {{"beforeTurn", {{"turn", 1}, {"beats", 0.5}}}}, {7.5f, 0, 20}, 90},
        VolumeCase{"AtAMusicTime", {{"seconds", 1.0}}, {0, 0, 10}, 0},
        VolumeCase{
            "BeforeTheLastTurn", {{"beforeTurn", {{"turn", 2}, {"beats", 2}}}}, {10, 0, 25}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

Json meshPiece(double beat, Vec3 offset) {
  return {{"mesh", "cube"},
          {"size", {1, 1, 1}},
          {"beat", beat},
          {"offset", {offset.x, offset.y, offset.z}}};
}

// Offsets are right, up and forward of the track at the piece's beat; a time in beats is
// seconds at the tempo there; the author's target lands in the class's target field.
TEST(SetPieces, PlacePiecesRelativeToTheTrackAndWriteTheirTargets) {
  Json j = base();
  Json piece = meshPiece(5, {-3, 0, 1});  // heading +x at (5, 0, 20): right is -z
  piece["to"] = {-5, 0, 1};
  j["setPieces"] = {{{"class", "GameObjMoveManager"},
                     {"beat", 4.5},
                     {"fields", {{"overTime", {{"beats", 2}}}}},
                     {"pieces", {{"MoveObj", piece}}}}};
  const SceneJson scene = build(j);
  const SceneJson& script =
      component(at(scene, "/SetPieces/SP00_GameObjMoveManager"), "GameObjMoveManager");
  EXPECT_NEAR(script["overTime"].get<float>(), 1.0f, 1e-5);
  EXPECT_THAT(vec(script["TargetVector"]), Near(Vec3(6, 0, 25)));
  const std::string path = script["MoveObj"];
  EXPECT_EQ(path, "/SetPieces/Pieces/SP00_GameObjMoveManager_MoveObj");
  EXPECT_THAT(positionOf(at(scene, path)), Near(Vec3(6, 0, 23)));
}

// Classes that send a piece to a world place of their own (a height, a z, a point): the visible
// body is offset inside the piece so that it starts and ends where the author put it.
TEST(SetPieces, FixedTargetsOfAClassLandTheBodyOnTheAuthorsPlace) {
  struct Case {
    const char* cls;
    const char* field;
    Vec3 fixed;     // the class's target; NaN on the axes it leaves alone
    Vec3 from, to;  // right, up, forward at beat 5
  };
  const float keep = std::nanf("");
  const Case cases[] = {
      {"Stage3FloorTrigger", "floorObj", {keep, 14, keep}, {4, -2, 0}, {4, 0.3f, 0}},
      {"DoorKeyController", "Door", {keep, keep, 150}, {0, 0, 0}, {-5, 0, 0}},  // across, in time
      {"Stage0showTrigger4", "LObj", {0, 0, 0}, {-6, 0, 0}, {-3, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Json j = base();
    Json piece = meshPiece(5, c.from);
    piece["to"] = {c.to.x, c.to.y, c.to.z};
    Json pieces{{c.field, piece}};
    if (std::string(c.cls) == "Stage0showTrigger4")
      for (const char* other : {"SnowObj", "DisObj", "RObj", "baseObj"})
        pieces[other] = meshPiece(5, {-6, -3, 0});
    j["setPieces"] = {{{"class", c.cls}, {"beat", 4.2}, {"pieces", pieces}}};
    const SceneJson scene = build(j);
    const SceneJson& wrapper =
        at(scene, std::string("/SetPieces/Pieces/SP00_") + c.cls + "_" + c.field);
    const Vec3 body = positionOf(wrapper["children"][0]);
    // Heading +x at (5, 0, 20): right is -z, forward +x.
    auto world = [](Vec3 o) { return Vec3(5 + o.z, o.y, 20 - o.x); };
    EXPECT_THAT(positionOf(wrapper) + body, Near(world(c.from)));
    for (int a = 0; a < 3; ++a) {
      const float end = std::isnan(c.fixed[a]) ? positionOf(wrapper)[a] : c.fixed[a];
      EXPECT_NEAR(end + body[a], world(c.to)[a], 1e-3) << "axis " << a;
    }
  }
}

// A run from a checkpoint never enters the volumes behind it: a piece that would still stand on
// the track goes under the group MainLineInit hides at that checkpoint.
TEST(SetPieces, PiecesARevivedRunWouldMeetUnmovedAreHiddenAtTheCheckpoint) {
  Json j = base();
  j["checkpoints"] = {{{"beat", 3}}};
  Json piece = meshPiece(7, {0, 0, 0});  // on the track, heading +z at (10, 0, 25)
  piece["to"] = {4, 0, 0};
  j["setPieces"] = {{{"class", "GameObjMoveManager"},
                     {"beat", 2},
                     {"fields", {{"overTime", 0.5}}},
                     {"pieces", {{"MoveObj", piece}}}}};
  const SceneJson scene = build(j);
  const SceneJson& init = component(at(scene, "/MainLineInit"), "MainLineInit");
  EXPECT_EQ(init["obj1"], "/SetPieces/Hide2/Hide1");
  EXPECT_EQ(init["stageFlg"], -1);
  const SceneJson& script =
      component(at(scene, "/SetPieces/SP00_GameObjMoveManager"), "GameObjMoveManager");
  EXPECT_EQ(script["MoveObj"], "/SetPieces/Hide2/Hide1/SP00_GameObjMoveManager_MoveObj");
  EXPECT_NO_THROW(at(scene, script["MoveObj"].get<std::string>()));

  j["setPieces"][0]["pieces"]["MoveObj"]["revive"] = "keep";
  EXPECT_THAT([&] { build(j); },
              ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("checkpoint 1")));
  // Without the checkpoint nothing needs hiding.
  j.erase("checkpoints");
  EXPECT_FALSE(component(at(build(j), "/MainLineInit"), "MainLineInit").contains("obj1"));
}

// --- errors: the description file and the field ---

// A dressed stage: props on terrain along both sides, never on the floor, the road's pulse on
// every beat from the start to the end, the particles around the runner.
TEST(StageDressing, PropsLineTheTrackOnTerrainAndTheRoadPulsesOnEveryBeat) {
  Json j = base();
  j["turns"] = {4, 8, 12, 16, 20, 24};
  j["end"] = {{"trigger", 30}, {"ending", 31}, {"runway", 2}};
  j["floor"]["fallDepth"] = 6;
  j["dressing"] = Json::parse(R"({"props": ["Bush", "MeadowRock"], "spacing": [6, 10],
    "distance": [4, 8], "ground": {"color": "#7DB36E", "drop": 0.4},
    "pulse": {"color": "#302010"}, "particles": {"count": 12, "mesh": "quad"}})");
  const SceneJson scene = buildStage(parseDescription(j, "test.json"),
                                     BeatTimes::fromTempo(120, 64), templatesIn(BC_ASSET_DIR));
  const SceneJson& dressing = at(scene, "/Scenery/Dressing");
  const SceneJson& wall = at(scene, "/Track/Wall");
  const float wallTop = positionOf(wall).y + vec(wall["scale"]).y / 2;
  std::vector<Vec3> pieces, sizes;
  for (const auto& o : at(scene, "/Track")["children"])
    if (o.value("tag", "") == "Floor") {
      // A piece turned a quarter carries its length along x.
      Vec3 size = vec(o["scale"]);
      if (std::fabs(std::fmod(std::fabs(rotationOf(o).y), 180.0f) - 90) < 1)
        std::swap(size.x, size.z);
      pieces.push_back(positionOf(o));
      sizes.push_back(size);
    }

  int props = 0, left = 0, right = 0;
  for (const auto& prop : dressing["children"]) {
    if (prop["name"] == "Particles") continue;
    ++props;
    const Vec3 p = positionOf(prop);
    // Off every floor piece, and beside the track rather than far out: the nearest piece's centre
    // line is 4 to 8 away (within a corner square of its end).
    float nearest = 1e9f;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Vec3 c = pieces[i], h = sizes[i] * 0.5f;
      const bool alongZ = h.z > h.x;
      const float across = alongZ ? std::fabs(p.x - c.x) : std::fabs(p.z - c.z);
      const float along = alongZ ? std::fabs(p.z - c.z) - h.z : std::fabs(p.x - c.x) - h.x;
      EXPECT_FALSE(std::fabs(p.x - c.x) < h.x + 0.8f && std::fabs(p.z - c.z) < h.z + 0.8f)
          << prop["name"] << " stands on a floor piece";
      if (along <= 1.5f) nearest = std::min(nearest, across);
      if (along <= 0 && alongZ) (p.x < c.x ? left : right) += 1;
    }
    EXPECT_GE(nearest, 4 - 1e-3f) << prop["name"];
    EXPECT_LE(nearest, 8 + 1.5f) << prop["name"];
    // The prop is a copy of one of the theme's templates on a block of terrain down to the ground.
    const SceneJson& body = prop["children"][0];
    EXPECT_TRUE(body["name"] == "Bush" || body["name"] == "MeadowRock") << body["name"];
    const SceneJson& terrain = prop["children"][1];
    const float scale = vec(prop["scale"]).y;
    EXPECT_NEAR(p.y + scale * (positionOf(terrain).y - vec(terrain["scale"]).y / 2), wallTop,
                1e-3f);
    EXPECT_NEAR(p.y, pieces[0].y + sizes[0].y / 2 - 0.4f, 1e-3f);
  }
  // Along about 33 beats of track (165 units), a prop every 6 to 10 units on each side.
  EXPECT_GE(props, 2 * 165 / 10 - 6);
  EXPECT_LE(props, 2 * 165 / 6 + 2);
  EXPECT_GT(left, 2);
  EXPECT_GT(right, 2);

  const SceneJson& particles = at(scene, "/Scenery/Dressing/Particles");
  EXPECT_EQ(particles["children"].size(), 12u);
  EXPECT_EQ(component(particles, "ThemeParticles")["follow"], "/MainLine");

  const SceneJson& pulse = component(at(scene, "/Track"), "BeatPulse");
  ASSERT_EQ(pulse["times"].size(), 32u) << "beats 0 to 31";
  for (size_t i = 0; i < 32; ++i) EXPECT_NEAR(pulse["times"][i].get<double>(), 0.5 * i, 1e-6);
}

struct ErrorCase {
  const char* name;
  std::function<void(Json&)> edit;
  const char* field;
  const char* reason;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class DescriptionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DescriptionErrors, NameTheFileAndTheField) {
  const auto dir = bctest::testScratchDir("stagebuilder");
  const std::string file = (dir / (std::string(GetParam().name) + ".json")).string();
  Json j = base();
  GetParam().edit(j);
  std::ofstream(file) << j.dump(1);
  try {
    const StageDescription d = loadDescription(file);
    checkTemplates(d, BC_ASSET_DIR);
    buildStage(d, BeatTimes::fromTempo(120, 64));
    FAIL() << "built without an error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), StartsWith(file + ": " + GetParam().field + ": "));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
  }
}

// Text that is not JSON the reader can hold: the file and the place, not an abort.
TEST(DescriptionFile, MalformedJsonNamesTheFileAndThePlace) {
  const auto dir = bctest::testScratchDir("stagebuilder");
  const struct {
    std::string text;
    const char* where;
  } cases[] = {
      {"{\"speed\":\n 1e400}", ": malformed JSON: at line 2, column 2: number out of range"},
      {"{\"a\": " + std::string(3000, '[') + std::string(3000, ']') + "}",
       ": malformed JSON: at line 1, column 262: nested deeper than 256 levels"},
      {"{\"speed\": }", ": malformed JSON: parse error at line 1, column 11"},
  };
  for (const auto& c : cases) {
    const std::string file = (dir / "malformed.json").string();
    std::ofstream(file) << c.text;
    try {
      loadDescription(file);
      ADD_FAILURE() << "read without an error";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), StartsWith(file + c.where));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stage, DescriptionErrors,
    ::testing::Values(
        ErrorCase{"UnknownKey", [](Json& j) { j["turnz"] = {1}; }, "turnz", "unknown key"},
        ErrorCase{"WrongType", [](Json& j) { j["speed"] = "fast"; }, "speed", "expected a number"},
        ErrorCase{"MissingEnd", [](Json& j) { j.erase("end"); }, "end", "is required"},
        ErrorCase{"BadAward", [](Json& j) { j["carousel"]["commonAward"] = "3#5"; },
                  "carousel.commonAward", "kind#amount"},
        ErrorCase{"BadLightSetting", [](Json& j) { j["carousel"]["lightControl"] = "on"; },
                  "carousel.lightControl", "a#b"},
        ErrorCase{"MissingTemplate", [](Json& j) { j["car"] = "NoSuchCar"; }, "car",
                  "no template 'NoSuchCar'"},
        ErrorCase{"DressingPropWithoutTemplate",
                  [](Json& j) {
                    j["dressing"] = {{"props", {"Bush", "NoSuchProp"}}};
                  },
                  "dressing.props[1]", "no template 'NoSuchProp'"},
        ErrorCase{"DressingWithoutProps",
                  [](Json& j) {
                    j["dressing"] = {{"props", Json::array()}};
                  },
                  "dressing.props", "at least one template"},
        ErrorCase{"DressingSpacingBackwards",
                  [](Json& j) {
                    j["dressing"] = {{"props", {"Bush"}}, {"spacing", {10, 6}}};
                  },
                  "dressing.spacing", "the least is more than the most"},
        // 0.2 s between two taps is under the 0.25 s a tap needs.
        ErrorCase{"TurnsTooClose",
                  [](Json& j) {
                    j["turns"] = {4, 4.4, 9};
                  },
                  "turns[1]", "at least 0.250 s"},
        ErrorCase{"FirstTurnOnTheStartTap",
                  [](Json& j) {
                    j["turns"] = {0.25, 6};
                  },
                  "turns[0]", "after the start tap"},
        ErrorCase{"TurnsOutOfOrder",
                  [](Json& j) {
                    j["turns"] = {6, 4};
                  },
                  "turns[1]", "time order"},
        ErrorCase{"PastTheMusic",
                  [](Json& j) {
                    j["turns"] = {4, 70};
                  },
                  "turns[1]", "past the music's last beat"},
        ErrorCase{"TurnAfterEndTrigger",
                  [](Json& j) {
                    j["turns"] = {4, 14};
                  },
                  "turns[1]", "end trigger"},
        ErrorCase{"HintBlocksATurn",
                  [](Json& j) {
                    j["hints"] = {{{"beat", 3.5}, {"showTime", 0.5}}};
                  },
                  "hints[0]", "blocks the tap of turns[0]"},
        ErrorCase{
            "ModeSwitchOnATap",
            [](Json& j) {
              j["modes"] = {{{"beat", 6.1}, {"keepForward", false}, {"changeVector", {0, 90, 0}}}};
            },
            "modes[0].beat", "from turns[1]"},
        ErrorCase{"SlideWithoutPress",
                  [](Json& j) {
                    j["slides"] = {{{"start", 6.5}, {"end", 8.5}}};
                  },
                  "slides[0]", "needs a turn inside it"},
        ErrorCase{"SlidePressTooLate",
                  [](Json& j) {
                    j["slides"] = {{{"start", 4.4}, {"end", 8}}};
                  },
                  "slides[0]", "must come within"},
        ErrorCase{"SlideWithTwoTurns",
                  [](Json& j) {
                    j["slides"] = {{{"start", 3.8}, {"end", 7}}};
                  },
                  "slides[0]", "turns[1] falls inside the hold"},
        ErrorCase{"CheckpointInSlide",
                  [](Json& j) {
                    j["slides"] = {{{"start", 5.5}, {"end", 8.5}}};
                    j["checkpoints"] = {{{"beat", 7}}};
                  },
                  "checkpoints[0].beat", "inside a slide"},
        ErrorCase{"CheckpointOnATurn",
                  [](Json& j) {
                    j["checkpoints"] = {{{"beat", 5.9}}};
                  },
                  "checkpoints[0].beat", "turns[1]"},
        ErrorCase{"StarOffThePath",
                  [](Json& j) {
                    j["stars"] = {{{"beat", 5}, {"side", 1.4}}};
                  },
                  "stars[0].side", "off the runner's path"},
        ErrorCase{"ObstacleOnThePath",
                  [](Json& j) {
                    j["obstacles"] = {{{"beat", 5}, {"ahead", 0.5}}};
                  },
                  "obstacles[0]", "stands in the runner's path"},
        ErrorCase{"DoorAcrossAnXTrack", [](Json& j) { j["end"]["door"] = Json::object(); },
                  "end.door", "along z"},
        ErrorCase{
            "GuideLineOnATrackTurningBack",
            [](Json& j) {
              j["guideLine"] = {{"spacing", 2}};
              j["turns"] = {4, 6};
              j["modes"] = {{{"beat", 3}, {"keepForward", false}, {"changeVector", {0, 90, 0}}}};
            },
            "guideLine", "-z"},
        ErrorCase{"SetPieceOfNoClass",
                  [](Json& j) {
                    j["setPieces"] = {{{"class", "Nothing"}, {"beat", 5}}};
                  },
                  "setPieces[0].class", "no scenery class"},
        ErrorCase{"SetPieceWithoutItsPiece",
                  [](Json& j) {
                    j["setPieces"] = {{{"class", "Stage3TreeTrigger"}, {"beat", 5}}};
                  },
                  "setPieces[0].pieces.treeObj", "is required"},
        ErrorCase{"SetPieceTargetTheClassFixes",
                  [](Json& j) {
                    Json p = meshPiece(5, {4, 0, 0});
                    p["to"] = {4, 2, 0};
                    j["setPieces"] = {{{"class", "Stage3TreeTrigger"},
                                       {"beat", 5},
                                       {"pieces", {{"treeObj", p}}}}};
                  },
                  "setPieces[0].pieces.treeObj.to", "by its own rule"},
        // Slid across the track just as the runner gets there.
        ErrorCase{"SetPieceMovesIntoTheRunner",
                  [](Json& j) {
                    Json p = meshPiece(7, {4, 0, 0});
                    p["to"] = {0, 0, 0};
                    j["setPieces"] = {{{"class", "GameObjMoveManager"},
                                       {"beat", 6.2},
                                       {"fields", {{"overTime", 0.4}}},
                                       {"pieces", {{"MoveObj", p}}}}};
                  },
                  "setPieces[0].pieces.MoveObj", "in the runner's way"},
        // The key opens the door too late: it has not slid clear when the runner arrives.
        ErrorCase{"DoorOpensTooLate",
                  [](Json& j) {
                    Json p = meshPiece(5.5, {0, 0, 0});
                    p["size"] = {3, 2, 0.3};
                    p["to"] = {5, 0, 0};
                    j["setPieces"] = {
                        {{"class", "DoorKeyController"}, {"beat", 5.4}, {"pieces", {{"Door", p}}}}};
                  },
                  "setPieces[0].pieces.Door", "in the runner's way"},
        // The follow camera of a phone held upright sees a few units to either side of the car:
        // a tree that rises 30 units out is never on screen.
        ErrorCase{"SetPieceOutOfView",
                  [](Json& j) {
                    j["setPieces"] = {{{"class", "FogController"}, {"beat", 1}},
                                      {{"class", "Stage3TreeTrigger"},
                                       {"beat", 5},
                                       {"pieces", {{"treeObj", meshPiece(6, {-30, -3, 0})}}}}};
                  },
                  "set piece 1", "never in view"},
        // In view where it stands, but its moment comes when the camera has long moved on.
        ErrorCase{"SetPieceMovesWhenTheCameraHasGone",
                  [](Json& j) {
                    Json p = meshPiece(1, {3, -3, 0});
                    p["to"] = {3, 0, 0};
                    j["setPieces"] = {{{"class", "GameObjMoveManager"},
                                       {"beat", 12},
                                       {"fields", {{"overTime", 0.5}}},
                                       {"pieces", {{"MoveObj", p}}}}};
                  },
                  "set piece 0", "never in view"},
        ErrorCase{"StoneFallsOntoTheFloor",
                  [](Json& j) {
                    j["setPieces"] = {{{"class", "FallingStoneManager"},
                                       {"beat", 5},
                                       {"pieces", {{"obj1", meshPiece(8, {0, 6, 0})}}}}};
                  },
                  "setPieces[0].pieces.obj1", "beside the floor"},
        // The track folds back: missing the first turn drives straight onto a later leg.
        ErrorCase{"MissedTurnLandsOnTheTrack",
                  [](Json& j) {
                    j["turns"] = {4, 6, 7};
                    j["modes"] = {
                        {{"beat", 3}, {"keepForward", false}, {"changeVector", {0, 90, 0}}},
                        {{"beat", 5}, {"keepForward", false}, {"changeVector", {0, -90, 0}}}};
                  },
                  "turns[0]", "misses this turn lands"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeatTimes, ReadsTheBeatFileAndFillsInBetween) {
  const auto file = bctest::testScratchDir("stagebuilder") / "grid.beats";
  std::ofstream(file) << "0.000000\n0.500000\n1.100000\n";
  const BeatTimes b = BeatTimes::load(file.string());
  EXPECT_EQ(b.count(), 3);
  EXPECT_DOUBLE_EQ(b.time(1), 0.5);
  EXPECT_DOUBLE_EQ(b.time(1.5), 0.8);
  EXPECT_DOUBLE_EQ(b.time(3), 1.7);  // the last interval goes on
}

TEST(BeatTimes, BadLineNamesFileAndLine) {
  const auto file = bctest::testScratchDir("stagebuilder") / "bad.beats";
  for (const char* text : {"0\n0.5\nhalf\n", "0\n0.5\n0.4\n"}) {
    std::ofstream(file) << text;
    try {
      BeatTimes::load(file.string());
      ADD_FAILURE() << "loaded " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), StartsWith(file.string() + ":3: "));
    }
  }
}

}  // namespace
}  // namespace stagebuilder
