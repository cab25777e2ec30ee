// The dressed stages' runtime: the road's glow on the beat times, the weather particles kept
// around the car, and the "减少动态效果" setting that turns both off.
#include <gtest/gtest.h>

#include "core/SavedData.h"
#include "decor/BeatPulse.h"
#include "decor/ThemeParticles.h"
#include "decor_test_support.h"
#include "platform/render/render_components.h"

namespace {

using bc::Vec3;

constexpr const char* kRoad = R"({"objects": [
  {"name": "Music", "components": [{"class": "AudioSource"}]},
  {"name": "Car", "position": [100, 0, 50]},
  {"name": "Track", "components": [{"class": "BeatPulse", "music": "/Music",
     "times": [1.0, 1.5, 2.0], "color": [0.4, 0.2, 0, 1], "fade": 0.25}],
   "children": [
     {"name": "Piece000", "tag": "Floor", "components": [{"class": "MeshRenderer",
        "emission": [0.1, 0.1, 0.1, 1]}]},
     {"name": "Wall", "tag": "Wall", "components": [{"class": "MeshRenderer"}]}]},
  {"name": "Weather", "components": [{"class": "ThemeParticles", "follow": "/Car",
     "extent": [10, 5, 10], "velocity": [0, -2, 0], "sway": 0, "spin": 0}],
   "children": [{"name": "P000", "position": [100, 4.9, 50]},
                {"name": "P001", "position": [100, 0, 50]}]}]})";

TEST(BeatPulseGlow, LightsOnEachBeatAndFadesOutAfterIt) {
  BeatPulse p;
  p.times = {1.0f, 1.5f, 2.0f};
  p.fade = 0.25f;
  const struct {
    double t;
    float glow;
  } cases[] = {{0.5, 0}, {1.0, 1}, {1.125, 0.5}, {1.3, 0}, {1.5, 1}, {2.2, 0.2f}, {9, 0}};
  for (const auto& c : cases) EXPECT_NEAR(p.glowAt(c.t), c.glow, 1e-4f) << c.t;
  p.times.clear();
  EXPECT_EQ(p.glowAt(1), 0) << "no beats, no glow";
}

TEST(ThemeParticlesWrap, BringsAPointBackIntoTheBoxByWholeWidths) {
  const Vec3 c(10, 0, -5), e(2, 1, 0);
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({10.5f, 0.5f, 3}, c, e), {10.5f, 0.5f, 3}));
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({12.5f, -1.5f, 3}, c, e), {8.5f, 0.5f, 3}))
      << "out on one side comes in on the other; an axis without extent is left alone";
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({1, 0, 0}, c, e), {9, 0, 0}));
}

struct DressingRuntime : decortest::DecorTest {};

TEST_F(DressingRuntime, ParticlesStayAroundTheCar) {
  t.load(kRoad);
  t.frames(31);
  // The particle at the top of the box fell through its bottom and came in at the top.
  const Vec3 p0 = t.obj("/Weather/P000").position(), p1 = t.obj("/Weather/P001").position();
  EXPECT_NEAR(p1.y, -2 * 31 * float(t.dt), 1e-3f);
  EXPECT_GT(p0.y, 0) << p0.y;
  EXPECT_LT(p0.y, 5);
}

TEST_F(DressingRuntime, ReduceMotionSettingTurnsPulseAndParticlesOff) {
  t.prefs.setInt(prefkey::ReduceMotion, 1);
  t.load(kRoad);
  auto& music = (*t.obj("/Music").get<bc::AudioSource>());
  music.setTime(1.0);
  music.play();
  t.frames(2);
  EXPECT_EQ((*t.obj("/Track/Piece000").get<bc::MeshRenderer>()).material.emission,
            bc::Color(0.1f, 0.1f, 0.1f, 1));
  EXPECT_FALSE(t.obj("/Weather").activeSelf());
}

}  // namespace
