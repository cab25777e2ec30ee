// Ambient loops: endless ping-pong tweens started at creation, local or world.
#include <string>
#include <vector>

#include "scenery_test_support.h"

namespace {

using scenerytest::near;

struct At {
  double seconds;  // since the load
  bc::Vec3 expected;
};

struct Loop {
  const char* name;
  const char* parent;  // the parent's transform, JSON
  bc::Vec3 authored;   // local position
  // The parents are moved, turned or scaled so that the two readings differ: under the parent at
  // (0, -2, 40) with scale 2, the local start (5, 1, 2) is (10, 0, 44) in the world.
  bool local;          // expectations are local positions (else world)
  std::vector<At> path;
  float tol;
};

// 1/64 s frames add up exactly over minutes of tween time.
struct AmbientLoopsTest : scenerytest::SceneryTest {
  AmbientLoopsTest() : SceneryTest(64) {}
};

TEST_F(AmbientLoopsTest, AmbientLoopsGoThereAndBackForEver) {
  // At half of each outward leg the expected point is the mean of the two ends, as in (5 - 130) /
  // 2 = -62.5 at 55 s. The last entry of each path is the start again, which shows that the loop
  // turned round.
  const Loop loops[] = {
      {"Stage2FloatShow",
       R"("position": [10, 3, 0], "rotation": [0, 90, 0])",
       {0, 0, 0},
       true,
       {{1, {0, 0.4f, 0}},
        {2, {0, 0.8f, 0}},
        {3, {0, 0.4f, 0}},
        {4, {0, 0, 0}},
        {6, {0, 0.8f, 0}},
        {8, {0, 0, 0}}},
       1e-3f},
      {"Stage2SeaManager",
       R"("position": [0, -2, 40], "scale": [2, 2, 2])",
       {5, 1, 2},
       true,
       {{55, {-62.5f, 0.5f, 1}}, {110, {-130, 0, 0}}, {220, {5, 1, 2}}},
       1e-3f},
      {"Stage4FireFloorMoveManager",
       R"("position": [100, 0, 0], "rotation": [0, 30, 0])",
       {0, 0, 0},
       false,
       {{20, {47, 0.825f, 542}}, {40, {-6, 1.65f, 1084}}, {80, {100, 0, 0}}},
       1e-3f},
  };
  for (const Loop& l : loops) {
    SCOPED_TRACE(l.name);
    const std::string pos = std::to_string(l.authored.x) + "," + std::to_string(l.authored.y) +
                            "," + std::to_string(l.authored.z);
    load(R"({"name": "Parent", )" + std::string(l.parent) +
         R"(, "children": [{"name": "Piece", "position": [)" + pos +
         R"(], "components": [{"class": ")" + l.name + R"("}]}]})");
    bc::Object& piece = t.obj("/Parent/Piece");
    // Path times count from the load, so each step runs just the difference: 1 s is frame 64, 2 s
    // is frame 128, and the second step runs 64 frames. Times in a path must therefore rise.
    int done = 0;
    for (const At& at : l.path) {
      const int frame = framesFor(at.seconds);
      t.frames(frame - done);
      done = frame;
      EXPECT_TRUE(near(l.local ? piece.localPosition() : piece.position(), at.expected, l.tol))
          << "at " << at.seconds << " s";
    }
  }
}

}  // namespace
