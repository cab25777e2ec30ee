// A small stage for the scenery scripts: a runner (tag MainCar) and a stone (any other collider)
// that the tests drive into trigger volumes, and a few pieces the scripts move.
//
// The movers wait on lanes far below the stage (the runner at y = -1000, the stone at -2000) and
// reach a volume by a move along the lane and then straight up, so they sweep through no other
// volume on the way. The entry happens in the physics step of the frame that stepIn() runs.
#pragma once

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/render_fields.h"
#include "scenery/SceneryComponents.h"
#include "support/test_world.h"

namespace scenerytest {

inline constexpr const char* kMovers = R"(
    {"name": "Runner", "tag": "MainCar", "position": [0, -1000, 0],
     "components": [{"class": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"class": "Body"}]},
    {"name": "Stone", "tag": "Stone", "position": [0, -2000, 0],
     "components": [{"class": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"class": "Body"}]})";

// Pieces: A, B and C stand apart, C turned; D starts hidden; Sun carries a light.
inline constexpr const char* kPieces = R"(
    {"name": "A", "position": [1, 5, 2]},
    {"name": "B", "position": [3, 4, -2]},
    {"name": "C", "position": [-2, 1, 6], "rotation": [10, 20, 30]},
    {"name": "D", "active": false, "position": [0, 2, 9]},
    {"name": "Sun", "rotation": [50, 0, 0],
     "components": [{"class": "Light", "intensity": 1}]})";

// A trigger volume at (x, 0, z) carrying `component` (a JSON object).
inline std::string volume(const std::string& name, const std::string& component, float x = 0,
                          float z = 50) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) +
         R"(], "components": [{"class": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, )" +
         component + "]}";
}

inline std::string scene(const std::string& objects, const std::string& templates = "") {
  std::string s = R"({"name": "Scenery", )";
  if (!templates.empty()) s += R"("templates": [)" + templates + "], ";
  s += R"("objects": [)" + std::string(kMovers) + "," + kPieces;
  if (!objects.empty()) s += "," + objects;
  return s + "]}";
}

inline float laneOf(const std::string& mover) {
  return mover == "/Runner" ? -1000.0f : -2000.0f;
}

struct SceneryTest : ::testing::Test {
  SceneryTest() { registerSceneryComponents(t.registry); }
  explicit SceneryTest(double fps) : t(fps) { registerSceneryComponents(t.registry); }

  bc::World& load(const std::string& objects, const std::string& templates = "") {
    if (!t.registry.find("Light")) bc::registerRenderComponents(t.registry);
    return t.load(scene(objects, templates));
  }

  // One frame: the mover goes to its lane under the volume (outside every volume).
  void approach(const std::string& mover, const std::string& volumePath) {
    const bc::Vec3 v = t.obj(volumePath).position();
    t.obj(mover).setPosition({v.x, laneOf(mover), v.z});
    t.frames(1);
  }
  // One frame: the mover rises into the volume; the entry is in this frame's physics step.
  void stepIn(const std::string& mover, const std::string& volumePath) {
    t.obj(mover).setPosition(t.obj(volumePath).position());
    t.frames(1);
  }
  void enter(const std::string& mover, const std::string& volumePath) {
    approach(mover, volumePath);
    stepIn(mover, volumePath);
  }
  // Two frames: back down to the lane, and one frame there, after which the mover has left the
  // volume (the first frame's sweep still starts inside it).
  void leave(const std::string& mover) {
    const bc::Vec3 p = t.obj(mover).position();
    t.obj(mover).setPosition({p.x, laneOf(mover), p.z});
    t.frames(2);
  }
  // Frames until `seconds` have passed since the entry frame began (which counts as one).
  void untilAfterEntry(double seconds) { t.frames(framesFor(seconds) - 1); }
  int framesFor(double seconds) const { return static_cast<int>(std::lround(seconds / t.dt)); }

  bctest::TestEngine t{60};
};

inline ::testing::AssertionResult near(bc::Vec3 a, bc::Vec3 b, float tol = 1e-3f) {
  if (glm::all(glm::lessThanEqual(glm::abs(a - b), bc::Vec3(tol))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Euler angles compared on the circle, each component.
inline ::testing::AssertionResult nearAngles(bc::Vec3 a, bc::Vec3 b, float tol = 0.05f) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(std::remainder(a[i] - b[i], 360.0f));
    if (d > tol)
      return ::testing::AssertionFailure()
             << "angles (" << a.x << ", " << a.y << ", " << a.z << ") are not (" << b.x << ", "
             << b.y << ", " << b.z << ")";
  }
  return ::testing::AssertionSuccess();
}

// The angle in degrees of the turn from a to b, accurate for small angles.
inline float degreesBetween(bc::Quat a, bc::Quat b) {
  const bc::Quat d = glm::conjugate(a) * b;
  return glm::degrees(2 * std::atan2(glm::length(bc::Vec3(d.x, d.y, d.z)), std::fabs(d.w)));
}

}  // namespace scenerytest
