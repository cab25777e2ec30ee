// The dressed stages' runtime: the road's glow on the beat times, the weather particles kept
// around the car (placed for the frames that are drawn), and the "减少动态效果" setting that turns
// both off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/SavedData.h"
#include "decor/BeatPulse.h"
#include "decor/ThemeParticles.h"
#include "decor_test_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/render/render_components.h"

namespace {

using bc::Vec3;

// Sway and spin are zero, so the weather falls straight down at 2 units a second. Wall has a
// MeshRenderer like Piece000 but not the Floor tag, which makes it the control for the glow test.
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

// The glow jumps to 1 on a beat and falls in a straight line to 0 over the fade. At 1.125 it is 1
// - 0.125 / 0.25 = 0.5, at 1.3 the 0.25 s fade is already over, and at 2.2 it is 1 - 0.2 / 0.25 =
// 0.2. A time before the first beat gives 0.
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
  // The extent is a half-width: x runs from 8 to 12 and y from -1 to 1, so a whole width is 4 in x
  // and 2 in y. The zero z extent marks an axis that is not wrapped.
  const Vec3 c(10, 0, -5), e(2, 1, 0);
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({10.5f, 0.5f, 3}, c, e), {10.5f, 0.5f, 3}));
  // One width each way: 12.5 - 4 = 8.5 and -1.5 + 2 = 0.5.
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({12.5f, -1.5f, 3}, c, e), {8.5f, 0.5f, 3}))
      << "out on one side comes in on the other; an axis without extent is left alone";
  // A point may be several widths out: 1 needs two steps of 4 to reach 9.
  EXPECT_TRUE(decortest::near(ThemeParticles::wrap({1, 0, 0}, c, e), {9, 0, 0}));
  // Near 1e7 a float has steps of 1 and would lose the quarter, so the result of -0.25 holds only
  // if the point is wrapped in double precision.
  EXPECT_TRUE(
      decortest::near(ThemeParticles::wrap({10.5, -1e7 - 0.25, 0}, c, e), {10.5f, -0.25f, 0}))
      << "a path fallen far out of the box still lands on its exact place in it";
}

// A system that draws the world, as the renderer does: the frames it renders place the weather.
struct WorldDrawer : bc::FrameSystem {
  bool drawsWorld() const override { return true; }
};

struct DressingRuntime : decortest::DecorTest {
  // The drawer is a member of this derived fixture and would be destroyed before the base's
  // engine, which still refers to it; resetting the engine here turns that order round.
  void TearDown() override { t.engine.reset(); }  // the engine goes before the drawer
  void loadDrawn(const char* scene) {
    t.load(scene);
    // A test may load more than one scene on the same engine, so the flag keeps the drawer from
    // being added twice.
    if (!drawing) t.engine->addSystem(&drawer);
    drawing = true;
  }
  // The road's music, three silent seconds, playing from `at`.
  void playMusicFrom(double at) {
    auto& music = (*t.obj("/Music").get<bc::AudioSource>());
    // The samples are all zero because only the playback time matters to the pulse.
    music.setClip(bc::AudioClip::fromSamples(std::vector<float>(3 * 48000), 1));
    music.setTime(at);
    music.play();
  }
  WorldDrawer drawer;
  bool drawing = false;
};

TEST_F(DressingRuntime, ParticlesStayAroundTheCar) {
  loadDrawn(kRoad);
  t.frames(31);
  // The particle at the top of the box fell through its bottom and came in at the top.
  const Vec3 p0 = t.obj("/Weather/P000").position(), p1 = t.obj("/Weather/P001").position();
  // 31 frames at 2 units a second come to about 1.03 units, so P001 goes from 0 to about -1.03
  // without leaving the box.
  EXPECT_NEAR(p1.y, -2 * 31 * float(t.dt), 1e-3f);
  EXPECT_GT(p0.y, 0) << p0.y;
  EXPECT_LT(p0.y, 5);
}

// Weather that drifts, sways and spins under a moved root, in a box the particles cross.
constexpr const char* kStorm = R"({"objects": [
  {"name": "Car", "position": [3, 1, 2]},
  {"name": "Weather", "position": [1, 2, 3], "rotation": [0, 30, 0],
   "components": [{"class": "ThemeParticles", "follow": "/Car",
     "extent": [4, 3, 4], "velocity": [0.5, -2, 0.25], "sway": 0.8, "spin": 120}],
   "children": [{"name": "P000", "position": [0, 0, 0], "rotation": [10, 20, 0]},
                {"name": "P001", "position": [1, 0.5, -1], "rotation": [40, 0, 0]}]}]})";

// Steps a plain reference copy of each particle next to the engine and compares the two at the
// end. Positions are compared in world space and rotations in local space, so the moved and turned
// root is part of what is checked.
TEST_F(DressingRuntime, WeatherMovesAsItsFrameByFrameRuleSays) {
  loadDrawn(kStorm);
  const char* paths[] = {"/Weather/P000", "/Weather/P001"};
  struct Particle {
    Vec3 p;
    bc::Quat local;
    float phase;
  };
  std::vector<Particle> ref;
  for (int i = 0; i < 2; ++i)
    ref.push_back({t.obj(paths[i]).position(), t.obj(paths[i]).localRotation(),
                   std::fmod(float(i) * 2.39996f, 6.28319f)});
  const Vec3 car(3, 1, 2), extent(4, 3, 4), velocity(0.5f, -2, 0.25f);
  const float dt = float(t.dt);
  // Two seconds: each particle falls through the box's floor at least once.
  for (int f = 1; f <= 120; ++f) {
    t.frames(1);
    // The sway is taken at the time the frame ends, so f starts at 1.
    const auto time = float(f * t.dt);
    for (auto& r : ref) {
      // The sway pushes x and z by opposite amounts, and the phase keeps the particles from
      // swaying in step.
      const float w = std::cos(time * 1.3f + r.phase) * 0.8f;
      r.p = ThemeParticles::wrap(r.p + (velocity + Vec3(w, 0, -w)) * dt, car, extent);
      // The step is multiplied on the right, so each particle turns about its own axes: 120
      // degrees a second about y and 0.7 of that about x.
      r.local = r.local * bc::eulerToQuat({120 * 0.7f * dt, 120 * dt, 0});
    }
  }
  for (int i = 0; i < 2; ++i) {
    // The tolerances leave room for a placement that follows the same path without adding up the
    // same 120 rounded steps.
    EXPECT_TRUE(decortest::near(t.obj(paths[i]).position(), ref[i].p, 0.02f)) << paths[i];
    EXPECT_LT(decortest::degreesBetween(t.obj(paths[i]).localRotation(), ref[i].local), 1.5f)
        << paths[i];
  }
}

TEST_F(DressingRuntime, SkippedFramesShowTheWeatherOfEveryFrameDrawn) {
  // The car runs on; the box follows it.
  const auto run = [&](bool drawEvery) {
    loadDrawn(kStorm);
    const Vec3 start = t.obj("/Weather/P001").localPosition();
    for (int f = 1; f <= 90; ++f) {
      t.obj("/Car").setPosition({3, 1, 2 + 0.3f * float(f)});
      t.engine->setDrawing(drawEvery || f == 90);
      t.frames(1);
      if (!drawEvery && f == 89) {
        EXPECT_EQ(t.obj("/Weather/P001").localPosition(), start) << "frames not drawn do nothing";
      }
    }
    std::vector<std::pair<Vec3, bc::Quat>> placed;
    for (const char* p : {"/Weather/P000", "/Weather/P001"})
      placed.emplace_back(t.obj(p).position(), t.obj(p).localRotation());
    return placed;
  };
  const auto every = run(true), last = run(false);
  for (size_t i = 0; i < every.size(); ++i) {
    // The tolerance is tight because the placement must depend on the time passed and the car's
    // position, not on how many frames were drawn.
    EXPECT_TRUE(decortest::near(every[i].first, last[i].first, 1e-5f)) << i;
    EXPECT_LT(decortest::degreesBetween(every[i].second, last[i].second), 1e-3f) << i;
    // The car ends at z = 2 + 27 = 29 and the box reaches 4 behind it, so 25 is the lower limit.
    EXPECT_GT(every[i].first.z, 2 + 0.3f * 90 - 4) << "kept in the box around the car";
  }
}

TEST_F(DressingRuntime, FloorTilesGlowOnTheBeatInDrawnFrames) {
  loadDrawn(kRoad);
  const auto emission = [&](const char* path) {
    return (*t.obj(path).get<bc::MeshRenderer>()).material.emission;
  };
  playMusicFrom(1.0);
  t.engine->setDrawing(false);
  t.frames(1);
  EXPECT_EQ(emission("/Track/Piece000"), bc::Color(0.1f, 0.1f, 0.1f, 1)) << "nothing drawn yet";
  t.engine->setDrawing(true);
  t.frames(1);
  // Two frames past the beat: the glow is 1 - 2/60/0.25, in steps of 1/32.
  const float glow = std::round((1 - 2 * float(t.dt) / 0.25f) * 32) / 32;
  EXPECT_TRUE(decortest::near(Vec3(emission("/Track/Piece000")),
                              Vec3(0.1f + 0.4f * glow, 0.1f + 0.2f * glow, 0.1f), 1e-4f));
  EXPECT_EQ(emission("/Track/Wall"), bc::Color(0, 0, 0, 1)) << "only the floor glows";
}

TEST_F(DressingRuntime, ReduceMotionSettingTurnsPulseAndParticlesOff) {
  // Stored before the load, so the setting is already there when the scene's components start.
  t.prefs.setInt(prefkey::ReduceMotion, 1);
  loadDrawn(kRoad);
  playMusicFrom(1.0);
  t.frames(2);
  // The same two frames past the beat light the tile in the glow test, so an unchanged emission
  // here comes from the setting.
  EXPECT_EQ((*t.obj("/Track/Piece000").get<bc::MeshRenderer>()).material.emission,
            bc::Color(0.1f, 0.1f, 0.1f, 1));
  EXPECT_FALSE(t.obj("/Weather").activeSelf());
}

}  // namespace
