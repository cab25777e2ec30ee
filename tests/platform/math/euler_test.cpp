#include "platform/math/euler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace bc {
namespace {

void expectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation, either sign of the quaternion.
void expectSameRotation(Quat a, Quat b) {
  EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, 1e-5f);
}

TEST(Euler, HeadingsAndAxisOrder) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
    Vec3 up;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // pitching +x looks down
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // rolling +z tips the top to -x
      // z first, then x, then y: roll 90 then yaw 90 tips the top to +z.
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
      // x before y: pitch down then yaw 90 keeps looking down.
      {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
      // z before x: roll 90 then pitch 90 still looks down, with the top to -x.
      {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    const Quat q = eulerToQuat(c.euler);
    expectNear(forwardOf(q), c.forward);
    expectNear(upOf(q), c.up);
    expectNear(rightOf(q), glm::cross(upOf(q), forwardOf(q)));  // left-handed basis
  }
}

TEST(Euler, ReadbackReturnsCanonicalAnglesInRange) {
  // x inside (-90, 90) reads back as the same angles, each wrapped into [0, 360).
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},   {{-10, -20, -30}, {350, 340, 330}},
      {{0, 90, 0}, {0, 90, 0}},       {{45, 180, 270}, {45, 180, 270}},
      {{359, 1, 359}, {359, 1, 359}}, {{80, 400, -725}, {80, 40, 355}},
      {{0, 0, 0}, {0, 0, 0}},         {{-89, 123, 17}, {271, 123, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    expectNear(quatToEuler(eulerToQuat(c.in)), c.out, 2e-3f);
  }
}

TEST(Euler, RoundTripKeepsTheRotationEverywhere) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
  std::vector<Vec3> angles = {{90, 30, 0}, {-90, 30, 40},   {270, 0, 10},
                              {100, 0, 0}, {180, 180, 180}, {89.999f, 10, 20}};
  for (int i = 0; i < 200; ++i) angles.emplace_back(angle(rng), angle(rng), angle(rng));
  for (const Vec3& a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    const Quat q = eulerToQuat(a);
    const Vec3 back = quatToEuler(q);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(back[k], 0.0f);
      EXPECT_LT(back[k], 360.0f);
    }
    const Quat q2 = eulerToQuat(back);
    // Compare what the rotation does; near the pole the quaternion comparison alone is too lax.
    expectNear(forwardOf(q2), forwardOf(q), 2e-3f);
    expectNear(upOf(q2), upOf(q), 2e-3f);
    expectSameRotation(q2, q);
  }
}

TEST(Euler, WrapAndShortestDelta) {
  const std::pair<float, float> wraps[] = {{-10, 350}, {360, 0},   {720.5f, 0.5f},
                                           {-360, 0},  {359, 359}, {0, 0}};
  for (const auto& [in, out] : wraps) EXPECT_NEAR(wrapDegrees(in), out, 1e-4f) << in;
  for (float tiny : {-1e-6f, -1e-9f, 359.99999f}) {
    const float w = wrapDegrees(tiny);
    EXPECT_GE(w, 0.0f) << tiny;
    EXPECT_LT(w, 360.0f) << tiny;
  }

  struct Delta {
    float from, to, expected;
  };
  const Delta deltas[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, 180},
                          {0, 540, 180}, {0, -90, -90},  {720, 45, 45}, {-170, 170, -20}};
  for (const Delta& d : deltas) {
    EXPECT_NEAR(shortestDelta(d.from, d.to), d.expected, 1e-4f) << d.from << " -> " << d.to;
  }
}

}  // namespace
}  // namespace bc
