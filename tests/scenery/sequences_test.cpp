// Timed sequences: pieces start one interval apart, each on its own tween; the routine ends one
// interval after the last piece.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scenery_test_support.h"

namespace {

using scenerytest::near;
using scenerytest::nearAngles;
using scenerytest::volume;

struct Pose {
  bc::Vec3 position, euler;
};

// Pieces P0 ... P(n-1), tilted so the level-turning floors have something to do.
std::string pieces(int n) {
  // P2, for example, stands at (6, 1, 102). The spacing gives each piece its own x and z, so a
  // piece sent to another's place would not match its target.
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i) +
         ", 1, " + std::to_string(100 + i) + R"(], "rotation": [0, 0, 40]})";
  }
  return s;
}

// For n = 2 this gives ["/P0", "/P1"]. The order matters, since the timing checks take the list
// index as the start order.
std::string pieceList(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? ", \"/P" : "\"/P") + std::to_string(i) + "\"";
  return s + "]";
}

// One row describes a script by its list, its timing and where its pieces end, so a single test
// can drive them all. The n passed to component must equal the number of pieces in the scene, or
// the paths would not resolve as intended.
struct Sequence {
  const char* name;
  std::function<std::string(int n)> component;
  int n;
  // The interval separates two starts and time is how long one piece moves. They are independent:
  // with 0.2 and 0.4 two neighbours overlap, while with 1.5 and 0.7 a piece rests before the next
  // one starts.
  double interval, time;  // seconds
  bool runnerOnly;
  // Gets the pose read after the load, so a row can give a target relative to it, such as 50
  // further along z, or keep the parts that should not change.
  std::function<Pose(int i, Pose authored)> target;
};

Pose atHeight(Pose p, float h) {
  return {{p.position.x, h, p.position.z}, p.euler};
}

const std::vector<Sequence>& sequences() {
  static const std::vector<Sequence> s = {
      {"FloorController",
       [](int n) {
         return R"({"class": "FloorController", "MovingFloorList": )" + pieceList(n) + "}";
       },
       4, 1.5, 0.7, false, [](int, Pose p) { return atHeight(p, 0.28f); }},
      {"DroppingController",
       [](int n) {
         return R"({"class": "DroppingController", "DroppingShowList": )" + pieceList(n) + "}";
       },
       10, 0.2, 0.4, false, [](int, Pose p) { return atHeight(p, 5); }},
      {"Stage32FloorsFallManager",
       [](int n) {
         return R"({"class": "Stage32FloorsFallManager", "floorList": )" + pieceList(n) + "}";
       },
       3, 0.2, 1, true, [](int, Pose p) { return atHeight(p, -100); }},
      {"Stage2FishesManager",
       [](int n) {
         return R"({"class": "Stage2FishesManager", "FishesList": )" + pieceList(n) + "}";
       },
       3, 2, 3, false,
       [](int i, Pose p) {
         // Neighbours swim in opposite directions: P0 goes from z = 100 to 150 and P1 from 101 to
         // 51.
         p.position.z += i % 2 == 0 ? 50.0f : -50.0f;
         return p;
       }},
      {"Stage4FloorController",
       [](int n) {
         std::string targets = "[";
         // For n = 3 this builds [[0, -3, 7], [1, -3, 7], [2, -3, 7]]. The differing x values
         // reveal a target handed to the wrong piece.
         for (int i = 0; i < n; ++i) targets += (i ? ", [" : "[") + std::to_string(i) + ", -3, 7]";
         return R"({"class": "Stage4FloorController", "FloorShowList": )" + pieceList(n) +
                R"(, "targetVectorList": )" + targets + "]}";
       },
       3, 0.2, 0.5, false,
       [](int i, Pose p) {
         return Pose{{static_cast<float>(i), -3, 7}, p.euler};
       }},
      {"Stage8RotationFloorManager",
       [](int n) {
         return R"({"class": "Stage8RotationFloorManager", "MovingFloorList": )" + pieceList(n) +
                "}";
       },
       3, 0.5, 0.2, true,
       [](int, Pose p) {
         return Pose{p.position, {0, 0, 0}};
       }},
      {"Stage3ShowTrigger",
       [](int n) {
         return R"({"class": "Stage3ShowTrigger", "DownFloor": "/A", "UpFloor": "/B", "MovingShowList": )" +
                pieceList(n) + "}";
       },
       3, 2, 1.5, true, [](int, Pose p) { return atHeight(p, 6); }},
  };
  return s;
}

// Angles get 20 times the position tolerance, in degrees: 1e-3 allows 0.02 degrees. The tests use
// a tight value to notice the first movement and a looser one to accept an arrival.
bool same(Pose a, Pose b, float tol) {
  return near(a.position, b.position, tol) && nearAngles(a.euler, b.euler, tol * 20);
}

using SequencesTest = scenerytest::SceneryTest;

// Piece i starts i intervals after the entry (the first in the entry's frame), arrives after the
// piece time, and the routine ends one interval after the last start.
TEST_F(SequencesTest, PiecesStartOneIntervalApartAndArriveAfterTheirTime) {
  for (const Sequence& s : sequences()) {
    SCOPED_TRACE(s.name);
    bc::World& w = load(volume("V", s.component(s.n)) + "," + pieces(s.n));
    std::vector<Pose> authored, target;
    for (int i = 0; i < s.n; ++i) {
      bc::Object& p = t.obj("/P" + std::to_string(i));
      authored.push_back({p.position(), p.euler()});
      target.push_back(s.target(i, authored.back()));
    }
    // The stone goes first, while the pieces are untouched, so a script that ignores the tag shows
    // up as a running routine or a moved P0.
    if (s.runnerOnly) {
      enter("/Stone", "/V");
      t.frames(framesFor(0.5));
      EXPECT_EQ(w.routines().count(), 0u) << "the stone started the sequence";
      EXPECT_TRUE(same({t.obj("/P0").position(), t.obj("/P0").euler()}, authored[0], 1e-5f));
    }
    const std::string mover = s.runnerOnly ? "/Runner" : "/Stone";
    // The approach is made outside the loop so that the entry frame is f = 0 and the recorded
    // frame numbers count from it.
    approach(mover, "/V");
    std::vector<int> started(s.n, -1), arrived(s.n, -1);
    int routineEnded = -1;
    // Last start, its travel time, one more interval and 3 spare frames. For FloorController that
    // is 4.5 + 0.7 + 1.5 = 6.7 s, or 402 + 3 frames at 60 fps.
    const int total = framesFor((s.n - 1) * s.interval + s.time + s.interval) + 3;
    for (int f = 0; f < total; ++f) {
      if (f == 0)
        stepIn(mover, "/V");
      else
        t.frames(1);
      for (int i = 0; i < s.n; ++i) {
        bc::Object& p = t.obj("/P" + std::to_string(i));
        const Pose now{p.position(), p.euler()};
        // The test against 0 keeps the first frame that qualifies; later frames of the same
        // movement do not overwrite it.
        if (started[i] < 0 && !same(now, authored[i], 1e-5f)) started[i] = f;
        if (arrived[i] < 0 && same(now, target[i], 1e-3f)) arrived[i] = f;
      }
      if (routineEnded < 0 && w.routines().count() == 0) routineEnded = f;
    }
    for (int i = 0; i < s.n; ++i) {
      SCOPED_TRACE("piece " + std::to_string(i));
      const int start = framesFor(i * s.interval);
      EXPECT_NEAR(started[i], start, 1);
      // The frame in which a piece starts already counts as its first update, hence the - 1. Piece
      // 1 of FloorController starts at frame 90 and, with 42 frames of travel, arrives at frame
      // 131. One frame of slack absorbs rounding.
      EXPECT_NEAR(arrived[i], start + framesFor(s.time) - 1, 1);
    }
    // Four pieces at 1.5 s give frame 360, which is 90 frames after the last start at 270.
    EXPECT_NEAR(routineEnded, framesFor(s.n * s.interval), 1);
  }
}

TEST_F(SequencesTest, OneFrameIntervalStartsPiecesInConsecutiveFramesWithMoveAndTurn) {
  load(volume("V", R"({"class": "Stage0showTrigger3", "ObjList": ["/P0", "/P1", "/P2"],
      "ObjTargetList": [[0, 9, 0], [1, 9, 0], [2, 9, 0]],
      "ObjTargetRoateList": [[0, 90, 0], [0, 80, 0], [0, 70, 0]]})") +
       "," + pieces(3));
  approach("/Runner", "/V");
  std::vector<bc::Vec3> authored;
  for (int i = 0; i < 3; ++i) authored.push_back(t.obj("/P" + std::to_string(i)).position());
  std::vector<int> started(3, -1);
  // One frame more than there are pieces. Starts bunched into one frame would give equal numbers
  // here instead of 0, 1, 2.
  for (int f = 0; f < 4; ++f) {
    if (f == 0)
      stepIn("/Runner", "/V");
    else
      t.frames(1);
    for (int i = 0; i < 3; ++i)
      if (started[i] < 0 && !near(t.obj("/P" + std::to_string(i)).position(), authored[i], 1e-6f))
        started[i] = f;
  }
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));

  // The turn ends at 8 s, the move at 12 s (counted from the first piece's start).
  t.frames(framesFor(8) - 4);
  bc::Object& p0 = t.obj("/P0");
  EXPECT_TRUE(nearAngles(p0.euler(), {0, 90, 0}, 0.05f));
  EXPECT_FALSE(near(p0.position(), {0, 9, 0}, 0.1f));
  // The last piece starts two frames after the first, so its 12 s move needs those 2 extra frames.
  t.frames(framesFor(4) + 2);
  for (int i = 0; i < 3; ++i) {
    bc::Object& p = t.obj("/P" + std::to_string(i));
    EXPECT_TRUE(near(p.position(), {static_cast<float>(i), 9, 0}));
    EXPECT_TRUE(nearAngles(p.euler(), {0, 90.0f - 10 * i, 0}));
  }
}

// A parallel list shorter than the pieces ends the sequence at the first piece without a target.
TEST_F(SequencesTest, ShortTargetListEndsTheSequenceAtThatPiece) {
  struct Case {
    const char* component;
    double interval;
    // The number of leading pieces that should move. With three positions but a single turn the
    // answer is 1: a piece lacking either target does not start at all.
    int moved;
  } cases[] = {
      {R"({"class": "Stage4FloorController", "FloorShowList": ["/P0", "/P1", "/P2"],
          "targetVectorList": [[0, 9, 0], [1, 9, 0]]})",
       0.2, 2},
      {R"({"class": "Stage0showTrigger3", "ObjList": ["/P0", "/P1", "/P2"],
          "ObjTargetList": [[0, 9, 0], [1, 9, 0], [2, 9, 0]], "ObjTargetRoateList": [[0, 90, 0]]})",
       0, 1},
      {R"({"class": "Stage4FloorController", "FloorShowList": ["/P0", "/P1"]})", 0.2, 0},
      {R"({"class": "FloorController", "MovingFloorList": []})", 1.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    bc::World& w = load(volume("V", c.component) + "," + pieces(3));
    std::vector<bc::Vec3> authored;
    for (int i = 0; i < 3; ++i) authored.push_back(t.obj("/P" + std::to_string(i)).position());
    enter("/Runner", "/V");
    // With nothing to start, the routine must be gone by the end of the entry frame, without
    // waiting out an interval.
    if (c.moved == 0) {
      EXPECT_EQ(w.routines().count(), 0u) << "the routine should end at once";
    }
    // Long enough for every start, not for every arrival: an interval of 0.2 s gives 42 + 3
    // frames, whereas a one-frame interval, entered as 0, gives 6 + 3. The check below therefore
    // asks whether a piece has left its place.
    t.frames(framesFor(3 * c.interval + 0.1) + 3);
    EXPECT_EQ(w.routines().count(), 0u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(near(t.obj("/P" + std::to_string(i)).position(), authored[i], 1e-6f), i >= c.moved)
          << "piece " << i;
  }
}

TEST_F(SequencesTest, SecondEntryRunsTheListAgainFromWherePiecesStand) {
  bc::World& w =
      load(volume("V", R"({"class": "Stage2FishesManager", "FishesList": ["/P0", "/P1", "/P2"]})") +
           "," + pieces(3));
  enter("/Stone", "/V");
  t.frames(framesFor(1.5));  // P0 half way to +50
  // The stone has to leave first, because a collider that stays inside the volume makes no new
  // entry.
  leave("/Stone");
  const float z0 = t.obj("/P0").position().z;
  ASSERT_GT(z0, 110.0f);
  stepIn("/Stone", "/V");
  // The first run is still waiting here: its routine lasts three intervals of 2 s, and only a
  // little over 1.5 s have passed.
  EXPECT_EQ(w.routines().count(), 2u) << "the second run goes beside the first";
  t.frames(framesFor(10));
  // The second run measures from where P0 stood at its entry, and its target wins over the first
  // run's 150. If z0 were 125, P0 would end at 175.
  EXPECT_NEAR(t.obj("/P0").position().z, z0 + 50, 1e-3f);
  EXPECT_EQ(w.routines().count(), 0u);

  // Once everything has stopped, another run moves each fish 50 further from where it stands.
  std::vector<float> before;
  for (int i = 0; i < 3; ++i) before.push_back(t.obj("/P" + std::to_string(i)).position().z);
  leave("/Stone");
  stepIn("/Stone", "/V");
  // The last fish starts after 4 s and swims for 3 s, so 8 s covers the whole run.
  t.frames(framesFor(8));
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(t.obj("/P" + std::to_string(i)).position().z, before[i] + (i % 2 ? -50 : 50), 1e-3f)
        << "fish " << i;
}

TEST_F(SequencesTest, ShowTriggerSwapsTheFloorsInTheEntryFrame) {
  load(volume("V", R"({"class": "Stage3ShowTrigger", "DownFloor": "/A", "UpFloor": "/B",
                       "MovingShowList": ["/P0"]})") +
       "," + pieces(1));
  enter("/Runner", "/V");
  EXPECT_FALSE(t.obj("/B").activeSelf());
  EXPECT_LT(t.obj("/A").position().y, 5.0f);
  EXPECT_GT(t.obj("/P0").position().y, 1.0f);
  // Brings the total to 119 frames including the entry frame, one short of the 2 s drop. The two
  // frames that follow take it past the end.
  untilAfterEntry(2 - t.dt);
  EXPECT_GT(t.obj("/A").position().y, -300.0f);
  t.frames(2);
  EXPECT_TRUE(near(t.obj("/A").position(), {1, -300, 2}));
}

}  // namespace
