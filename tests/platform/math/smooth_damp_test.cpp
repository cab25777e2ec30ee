#include "platform/math/smooth_damp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bc {
namespace {

TEST(SmoothDamp, OneStepFromRestMatchesTheSpringStep) {
  // T = 1, dt = 0.1: w = 2, k = 0.2, e = 1 / 1.22108.
  Vec3 v(0.0f);
  const Vec3 r = smoothDamp(Vec3(0, 0, 0), Vec3(10, 0, 0), v, 1.0f, 0.1f);
  EXPECT_NEAR(r.x, 0.172636f, 1e-4f);
  EXPECT_NEAR(v.x, 3.275788f, 1e-4f);
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
}

TEST(SmoothDamp, ConvergesWithoutPassingTheTarget) {
  const Vec3 start(1, 2, 3);
  const Vec3 target(-4, 6, 10);
  const Vec3 toward = glm::normalize(target - start);
  Vec3 p = start;
  Vec3 v(0.0f);
  float travelled = 0;
  for (int frame = 0; frame < 300; ++frame) {  // 5 s at 60 Hz, ten smoothing times
    p = smoothDamp(p, target, v, 0.5f, 1.0f / 60.0f);
    const float along = glm::dot(p - start, toward);
    EXPECT_GE(along, travelled - 1e-5f) << "frame " << frame;
    EXPECT_LE(along, glm::length(target - start) + 1e-5f) << "frame " << frame;
    travelled = along;
  }
  EXPECT_LT(glm::length(p - target), 1e-3f);
  EXPECT_LT(glm::length(v), 1e-2f);
}

TEST(SmoothDamp, AStepThatWouldOvershootLandsOnTheTargetAndStops) {
  Vec3 v(100, 0, 0);
  const Vec3 r = smoothDamp(Vec3(0, 0, 0), Vec3(1, 0, 0), v, 1.0f, 0.1f);
  EXPECT_EQ(r, Vec3(1, 0, 0));
  EXPECT_EQ(v, Vec3(0.0f));

  // Moving away from the target is not an overshoot: the step keeps its momentum.
  Vec3 away(-100, 0, 0);
  const Vec3 r2 = smoothDamp(Vec3(0, 0, 0), Vec3(1, 0, 0), away, 1.0f, 0.1f);
  EXPECT_LT(r2.x, 0.0f);
  EXPECT_LT(away.x, 0.0f);
}

TEST(SmoothDamp, DegenerateTimes) {
  // Zero smoothing time is raised to a tiny one: the step lands on the target, no NaN.
  Vec3 v(0.0f);
  const Vec3 r = smoothDamp(Vec3(5, 5, 5), Vec3(0, 0, 0), v, 0.0f, 1.0f / 60.0f);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(v.x));
  EXPECT_LT(glm::length(r), 1e-3f);

  // A zero-length frame changes nothing.
  Vec3 v2(1, 2, 3);
  EXPECT_EQ(smoothDamp(Vec3(5, 5, 5), Vec3(0, 0, 0), v2, 0.3f, 0.0f), Vec3(5, 5, 5));
  EXPECT_EQ(v2, Vec3(1, 2, 3));
}

TEST(SmoothDamp, FloatStepAgreesWithTheVectorStepOnOneAxis) {
  struct Case {
    float c, g, v, t, dt;
  };
  const Case cases[] = {
      {0, 10, 0, 1, 0.1f},   {3, -2, 1, 0.3f, 0.02f}, {0, 1, 100, 1, 0.1f},
      {0, 1, -100, 1, 0.1f}, {7, 7, 0, 0.5f, 0.016f}, {-1, 4, 2, 0, 0.05f},
  };
  for (const Case& c : cases) {
    float fv = c.v;
    Vec3 vv(c.v, 0, 0);
    const float f = smoothDamp(c.c, c.g, fv, c.t, c.dt);
    const Vec3 r = smoothDamp(Vec3(c.c, 0, 0), Vec3(c.g, 0, 0), vv, c.t, c.dt);
    EXPECT_FLOAT_EQ(f, r.x) << c.c << " -> " << c.g;
    EXPECT_FLOAT_EQ(fv, vv.x) << c.c << " -> " << c.g;
  }
}

}  // namespace
}  // namespace bc
