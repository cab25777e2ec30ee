// Set pieces and switches: keys and camera turns that act once, the snowy road, the moving train,
// the bird, falling stones and the show / hide switches.
#include <string>
#include <vector>

#include "platform/math/smooth_damp.h"
#include "scenery/Stage3BirdTrigger.h"
#include "scenery_test_support.h"

namespace {

using scenerytest::near;
using scenerytest::nearAngles;
using scenerytest::volume;

using SetPiecesTest = scenerytest::SceneryTest;

TEST_F(SetPiecesTest, KeysAndCameraTurnsActOnceForAnyCollider) {
  // Each row names the piece the script moves, whether its position or its angles change, and the
  // end value. Rows that move are also sampled a quarter of the way through; rows that turn are
  // checked at their end.
  struct Case {
    const char* component;
    const char* piece;
    bool rotation;
    bc::Vec3 target;
    double time;
    bc::Ease ease;
  } cases[] = {
      {R"({"class": "DoorKeyController", "Door": "/A"})",
       "/A",
       false,
       {1, 5, 150},
       2,
       bc::Ease::OutExpo},
      {R"({"class": "TrainKeyController", "Train": "/B"})",
       "/B",
       false,
       {3, 4, 304},
       4,
       bc::Ease::OutExpo},
      {R"({"class": "DoorOpenController", "CammeraObj": "/C"})",
       "/C",
       true,
       {60, 25, 0},
       5,
       bc::Ease::Linear},
      {R"({"class": "TrainCameraOpen", "CammeraObj": "/C"})",
       "/C",
       true,
       {45, 0, 0},
       3,
       bc::Ease::Linear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    load(volume("Key", c.component));
    bc::Object& piece = t.obj(c.piece);
    const bc::Vec3 from = piece.position();
    enter("/Stone", "/Key");
    EXPECT_FALSE(t.obj("/Key").activeSelf()) << "collected in the entry frame";
    untilAfterEntry(c.time / 4);
    if (!c.rotation) {
      // A quarter of the time has passed, counting the entry frame: for the 2 s door that is 30
      // frames of 120. The eased fraction scales the way from the authored position to the target.
      const float f = bc::ease(c.ease, 0.25f);
      EXPECT_TRUE(near(piece.position(), from + (c.target - from) * f, 0.01f));
    }
    // The remaining three quarters plus one spare frame, so that the tween has written its last
    // value.
    t.frames(framesFor(c.time * 3 / 4) + 1);
    if (c.rotation)
      EXPECT_TRUE(nearAngles(piece.euler(), c.target));
    else
      EXPECT_TRUE(near(piece.position(), c.target));

    // Driving through the key's place again changes nothing.
    piece.setPosition({7, 7, 7});
    piece.setEuler({0, 0, 0});
    enter("/Runner", "/Key");
    t.frames(framesFor(1));
    EXPECT_TRUE(near(piece.position(), {7, 7, 7}));
    EXPECT_TRUE(nearAngles(piece.euler(), {0, 0, 0}));
  }
}

TEST_F(SetPiecesTest, TrainKeySpinsAboutItsOwnUpAxisAtSeventyDegreesASecond) {
  for (double fps : {20.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    // The fixture's engine has a fixed frame rate, so each rate gets an engine of its own. The
    // same angle at 20, 60 and 144 fps shows that the spin follows elapsed time and not the number
    // of frames.
    bctest::TestEngine e(fps);
    registerSceneryComponents(e.registry);
    e.load(scenerytest::scene(R"({"name": "Key", "position": [0, 0, 50], "rotation": [0, 0, 30],
        "components": [{"class": "BoxCollider", "isTrigger": true},
                       {"class": "TrainKeyController", "Train": "/B"}]})"));
    bc::Object& key = e.obj("/Key");
    const bc::Quat authored = key.localRotation();
    e.frames(static_cast<int>(fps));  // one second
    // Multiplying on the right turns about the key's own axis, which the authored 30 degrees tilt
    // away from the world's up. The reverse order would describe a spin about the world axis.
    const bc::Quat expected = authored * bc::eulerToQuat({0, 70, 0});
    EXPECT_LT(scenerytest::degreesBetween(key.localRotation(), expected), 0.01f);

    // Collected: the spin stops with the key hidden.
    e.obj("/Stone").setPosition({0, -2000, 50});
    e.frames(1);
    e.obj("/Stone").setPosition({0, 0, 50});
    e.frames(1);
    ASSERT_FALSE(key.activeSelf());
    const bc::Quat atCollection = key.localRotation();
    e.frames(10);
    // Exact equality is intended, since a hidden key should not be written to at all.
    EXPECT_EQ(key.localRotation(), atCollection);
  }
}

// The road's halves close in 0.5 s; the swap belongs to the right half's arrival. Holding one
// half back (under a hidden parent its tween pauses) shows which one counts.
TEST_F(SetPiecesTest, SnowyRoadSwapsWhenTheRightHalfArrives) {
  struct Case {
    const char* held;  // "" none, "L" or "R"
    // Whether Dis and Base change over although one half is held back. Holding L makes no
    // difference, while holding R prevents the swap.
    bool swapped;
  } cases[] = {{"", true}, {"L", true}, {"R", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("held back: ") + c.held);
    const std::string held = c.held;
    auto half = [&](const std::string& name, int x) {
      return R"({"name": ")" + name + R"(", "active": false, "position": [)" + std::to_string(x) +
             ", 2, 3]}";
    };
    std::string halves = half("L", -5) + "," + half("R", 5);
    if (!held.empty()) {
      // The held half lives under a hidden parent; the script shows the half, not the parent.
      const std::string other = held == "L" ? half("R", 5) : half("L", -5);
      halves = other + R"(, {"name": "Hold", "active": false, "children": [)" +
               half(held, held == "L" ? -5 : 5) + "]}";
    }
    load(
        volume("Road", R"({"class": "Stage0showTrigger4", "SnowObj": "/Snow", "DisObj": "/Dis",
                           "LObj": ")" +
                           std::string(held == "L" ? "/Hold/L" : "/L") + R"(", "RObj": ")" +
                           (held == "R" ? "/Hold/R" : "/R") + R"(", "baseObj": "/Base"})") +
        R"(, {"name": "Snow", "active": false}, {"name": "Dis"}, {"name": "Base", "active": false}, )" +
        halves);
    const std::string l = held == "L" ? "/Hold/L" : "/L", r = held == "R" ? "/Hold/R" : "/R";
    enter("/Runner", "/Road");
    EXPECT_TRUE(t.obj("/Snow").activeSelf());
    EXPECT_TRUE(t.obj(l).activeSelf());
    // activeSelf() reads the object's own flag, so a held half counts as shown here even though
    // its parent is hidden.
    EXPECT_TRUE(t.obj(r).activeSelf());
    // Together with the entry frame this makes 28 of the 30 frames, just before the halves close.
    // The next 3 frames carry the test past the arrival.
    untilAfterEntry(0.5 - 2 * t.dt);
    EXPECT_TRUE(t.obj("/Dis").activeSelf());
    EXPECT_FALSE(t.obj("/Base").activeSelf());
    t.frames(3);
    EXPECT_EQ(t.obj("/Dis").activeSelf(), !c.swapped);
    EXPECT_EQ(t.obj("/Base").activeSelf(), c.swapped);
    // A held half has a paused tween and never reaches the middle, so just the free halves are
    // compared with (0, 0, 0).
    if (held != "L") {
      EXPECT_TRUE(near(t.obj(l).position(), {0, 0, 0}));
    }
    if (held != "R") {
      EXPECT_TRUE(near(t.obj(r).position(), {0, 0, 0}));
    }
    t.frames(framesFor(1));
    EXPECT_EQ(t.obj("/Base").activeSelf(), c.swapped) << "nothing else swaps later";
  }
}

TEST_F(SetPiecesTest, TrainFrontMovesOnOnlyAfterTheWholeTrainArrives) {
  load(volume("Train",
              R"({"class": "Stage8MovingTrainTrigger", "AllTrain": "/A", "FontTrain": "/B"})"));
  bc::Object& all = t.obj("/A");
  bc::Object& front = t.obj("/B");
  const bc::Vec3 frontFrom = front.position();
  // The stone comes first, so a script that reacts to any collider would already have moved the
  // train.
  enter("/Stone", "/Train");
  t.frames(framesFor(1));
  EXPECT_TRUE(near(all.position(), {1, 5, 2})) << "the runner only";

  enter("/Runner", "/Train");
  // 324 frames including the entry frame, 6 short of the train's 330. The front must still be
  // exactly in place, which rules out both parts starting together.
  untilAfterEntry(5.5 - 0.1);
  EXPECT_TRUE(near(front.position(), frontFrom, 1e-6f));
  EXPECT_FALSE(near(all.position(), {0, 0, -30.5f}, 1e-3f));
  t.frames(framesFor(0.1) + 1);
  EXPECT_TRUE(near(all.position(), {0, 0, -30.5f}));
  // One frame on, the front has left its place with no new entry, so its move follows from the
  // first one's end.
  t.frames(1);
  EXPECT_FALSE(near(front.position(), frontFrom, 1e-6f)) << "the front moves on by itself";
  // Brackets the front's arrival: 76 further frames are too few for its 1.4 s, and the 8 after
  // them complete the 84.
  t.frames(framesFor(1.4) - 8);
  EXPECT_FALSE(near(front.position(), {0, 0, 5.5f}, 1e-3f));
  t.frames(8);
  EXPECT_TRUE(near(front.position(), {0, 0, 5.5f}));
}

TEST_F(SetPiecesTest, BirdFollowsTheCarUntilItIsAheadThenFliesOnItsOwn) {
  // The gate stands at z = 50, where an entering mover also ends up, so a bird at z = 80 is ahead
  // of the car and one at z = 0 is behind it. In the last row nobody enters and the runner stays
  // on its lane at z = 0, ahead of the bird at -30.
  struct Case {
    const char* name;
    bc::Vec3 birdAt;
    bool armedInScene;
    const char* mover;  // who enters; "" nobody
    bool follows;
  } cases[] = {
      {"behind the car", {10, 0, 0}, false, "/Runner", true},
      {"the stone does not arm it", {10, 0, 0}, false, "/Stone", false},
      {"already ahead", {10, 0, 80}, false, "/Runner", false},
      {"armed by the scene", {10, 0, -30}, true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto num = [](float v) { return std::to_string(v); };
    load(volume("Gate", std::string(R"({"class": "Stage3BirdTrigger", "birdObj": "/Bird",
                                       "mainCarObj": "/Runner", "isShow": )") +
                            (c.armedInScene ? "true" : "false") + "}") +
         R"(, {"name": "Bird", "position": [)" + num(c.birdAt.x) + "," + num(c.birdAt.y) + "," +
         num(c.birdAt.z) + R"(], "components": [{"class": "AnimationPlayer", "clips": [
             {"name": "flyNormal", "loop": true, "keys": [{"time": 0, "rotation": [0, 0, 0]},
                                                         {"time": 1, "rotation": [0, 0, 20]}]}]}]})");
    bc::Object& bird = t.obj("/Bird");
    auto* player = bird.get<bc::AnimationPlayer>();
    auto* script = t.obj("/Gate").get<Stage3BirdTrigger>();
    if (*c.mover) enter(c.mover, "/Gate");

    // Two rows end here, and the clip tells them apart: a bird already ahead starts flyNormal
    // without having moved, while one that was never armed plays nothing. In both, isShow reads
    // false.
    if (!c.follows) {
      const bc::Vec3 at = bird.position();
      const bool ahead = c.birdAt.z > 50;
      t.frames(framesFor(1));
      EXPECT_TRUE(near(bird.position(), at, 1e-6f));
      EXPECT_EQ(player->currentClip(), ahead ? "flyNormal" : "");
      EXPECT_FALSE(script->isShow);
      continue;
    }

    // Follow the same spring alongside, frame by frame, while the bird is not ahead of the car.
    bc::Vec3 expected = bird.position(), velocity{0};
    if (*c.mover) {
      // The entry frame already took one step, from where the bird was authored.
      expected = c.birdAt;
      // The goal lies 10 ahead of the car, so following it eventually carries the bird past the
      // car and ends the chase. The velocity must be carried from step to step, or the spring
      // would restart at each frame.
      expected = bc::smoothDamp(expected, t.obj("/Runner").position() + bc::Vec3(-5, 15, 10),
                                velocity, 2, static_cast<float>(t.dt));
    }
    int frames = 0;
    // The limit of 1800 frames, 30 s, keeps a bird that never gets ahead from looping for ever;
    // the check on z after the loop then fails.
    while (script->isShow && frames < 60 * 30) {
      ASSERT_TRUE(near(bird.position(), expected, 1e-3f)) << "frame " << frames;
      ASSERT_EQ(player->currentClip(), "");
      const bc::Vec3 car = t.obj("/Runner").position();
      // Evaluated before the frame runs, as the script judges the bird by where it stands at the
      // start of its step. Level with the car still counts as behind, and the step that finds the
      // bird ahead does not move it.
      if (expected.z <= car.z)
        expected = bc::smoothDamp(expected, car + bc::Vec3(-5, 15, 10), velocity, 2,
                                  static_cast<float>(t.dt));
      t.frames(1);
      ++frames;
    }
    EXPECT_GT(bird.position().z, t.obj("/Runner").position().z);
    EXPECT_EQ(player->currentClip(), "flyNormal");
    // The clip's keys hold rotations alone, so any change of position from here on would come from
    // the script.
    const bc::Vec3 left = bird.position();
    t.frames(framesFor(2));
    EXPECT_TRUE(near(bird.position(), left, 1e-6f)) << "no longer moved by the script";
  }
}

TEST_F(SetPiecesTest, FallingStonesDropUnderGravityOnlyWhenSet) {
  struct Case {
    const char* fields;
    // Entry i belongs to the object named obj(i + 1). Fields left out of the JSON stay unset, and
    // the script must cope with such gaps, even in front of a set one.
    std::vector<bool> falls;
  } cases[] = {
      {R"("obj2": "/Rock2")", {false, true, false}},
      {R"("obj1": "/Rock1", "obj2": "/Rock2", "obj3": "/Rock3")", {true, true, true}},
      {R"("obj3": "/Rock3")", {false, false, true}},
      {"", {false, false, false}},
  };
  std::string rocks;
  // The rocks stand 40 apart at z = -40, away from the volume and from each other, so nothing
  // interrupts their fall.
  for (int i = 1; i <= 3; ++i)
    rocks += R"(, {"name": "Rock)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(40 * i) + R"(, 20, -40],
        "components": [{"class": "BoxCollider"}, {"class": "Body"}]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The comma is added only when fields follow, since a trailing one would make the JSON
    // invalid.
    load(volume("Drop", std::string(R"({"class": "FallingStoneManager")") +
                            (*c.fields ? ", " : "") + c.fields + "}") +
         rocks);
    enter("/Stone", "/Drop");
    t.frames(framesFor(1));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(t.obj("/Rock" + std::to_string(i + 1)).position().y, 20.0f) << "the runner only";
    enter("/Runner", "/Drop");
    t.frames(framesFor(1));
    for (int i = 0; i < 3; ++i) {
      const float y = t.obj("/Rock" + std::to_string(i + 1)).position().y;
      // Half of 9.81 over one second is about 4.9, and the band from 4.5 to 5.5 leaves room for
      // the error of stepping the fall frame by frame.
      if (c.falls[static_cast<size_t>(i)]) {
        // About half g t² after a second of fall.
        EXPECT_LT(y, 20 - 4.5f) << "rock " << i + 1;
        EXPECT_GT(y, 20 - 5.5f) << "rock " << i + 1;
      } else {
        // Exact, because a rock that was not released should not have moved by even one step.
        EXPECT_EQ(y, 20.0f) << "rock " << i + 1;
      }
    }
  }
}

TEST_F(SetPiecesTest, SwitchesShowAndHide) {
  // D starts hidden and A shown. A value that differs from that start proves a switch; one that
  // equals it proves that an unset reference leaves the other object alone.
  struct Case {
    const char* component;
    std::vector<std::pair<const char*, bool>> after;  // object, active after the entry frame
  } cases[] = {
      {R"({"class": "ShowObjectManager", "gameObj": "/D", "isShow": true, "isRoutine": true})",
       {{"/D", true}}},
      {R"({"class": "ShowObjectManager", "gameObj": "/A", "isShow": false, "isRoutine": false})",
       {{"/A", false}}},
      {R"({"class": "ShowObjectManager", "gameObj": "/A", "isShow": false, "isRoutine": true})",
       {{"/A", false}}},
      {R"({"class": "Stage4LightObjManager", "lightObj": "/D", "disPlayObj": "/A"})",
       {{"/D", true}, {"/A", false}}},
      {R"({"class": "Stage4LightObjManager", "disPlayObj": "/A"})", {{"/D", false}, {"/A", false}}},
      {R"({"class": "Stage4LightObjManager", "lightObj": "/D"})", {{"/D", true}, {"/A", true}}},
      {R"({"class": "Stage4LightObjManager"})", {{"/D", false}, {"/A", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    bc::World& w = load(volume("Switch", c.component));
    enter("/Runner", "/Switch");
    for (auto [path, active] : c.after) EXPECT_EQ(t.obj(path).activeSelf(), active) << path;
    // Two more frames catch a late change of state, and the count below shows that the isRoutine
    // rows leave no routine behind.
    t.frames(2);
    for (auto [path, active] : c.after) EXPECT_EQ(t.obj(path).activeSelf(), active) << path;
    EXPECT_EQ(w.routines().count(), 0u);
  }
}

}  // namespace
