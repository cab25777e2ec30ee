// A headless engine with the decorative behaviours and the renderer's components registered.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "decor/DecorComponents.h"
#include "platform/render/render_fields.h"
#include "support/test_world.h"

namespace decortest {

struct DecorTest : ::testing::Test {
  DecorTest() : DecorTest(60) {}
  explicit DecorTest(double fps) : t(fps) {
    registerDecorComponents(t.registry);
    if (!t.registry.find("SkyController")) bc::registerRenderComponents(t.registry);
  }
  int framesFor(double seconds) const { return static_cast<int>(std::lround(seconds / t.dt)); }

  bctest::TestEngine t;
};

inline ::testing::AssertionResult near(bc::Vec3 a, bc::Vec3 b, float tol = 1e-3f) {
  if (glm::all(glm::lessThanEqual(glm::abs(a - b), bc::Vec3(tol))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// The angle in degrees of the turn from a to b, accurate for small angles.
inline float degreesBetween(bc::Quat a, bc::Quat b) {
  const bc::Quat d = glm::conjugate(a) * b;
  return glm::degrees(2 * std::atan2(glm::length(bc::Vec3(d.x, d.y, d.z)), std::fabs(d.w)));
}

}  // namespace decortest
