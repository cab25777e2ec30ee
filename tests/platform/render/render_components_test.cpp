// The renderer's scene components without a context: camera math, animation clips, bursts, the
// sky profile, and how scene files set them.
#include "platform/render/render_components.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include "platform/render/render_fields.h"
#include "platform/render/strip_geometry.h"
#include "support/test_world.h"

namespace {

using bc::Vec3;

// Compares one axis at a time, so a failure says which of x, y or z is off; the label tells which
// row or moment of the test it was. The default tolerance suits plain arithmetic, and callers pass
// a wider one where time steps add up.
void expectNear(Vec3 got, Vec3 want, const std::string& label, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol) << label;
  EXPECT_NEAR(got.y, want.y, tol) << label;
  EXPECT_NEAR(got.z, want.z, tol) << label;
}

// --- Camera ---

struct ViewportCase {
  const char* label;
  Vec3 position, euler;
  bool ortho;
  // x and y run from 0 at the left and bottom to 1 at the right and top; z is the distance ahead
  // of the camera in world units.
  Vec3 viewport;
  Vec3 expected;
};

TEST(Camera, ViewportToWorldCases) {
  // Half of a 60 degree vertical field of view. No case sets fieldOfView, aspect or
  // orthographicSize, so the expected points rest on the camera's defaults: 60 degrees, 9:16 and a
  // half height of 5. For the first row the half height at depth 10 is 10 * 0.577 = 5.77 and the
  // half width 5.77 * 0.5625 = 3.25, which puts the corner at about (3.25, 10.77, 0).
  const float t30 = std::tan(glm::radians(30.0f));
  const float aspect = 9.0f / 16.0f;
  const ViewportCase cases[] = {
      // The home page measures its visible area this way: the (1, 1) corner at depth |P.z|.
      {"top-right corner at |z|",
       {0, 5, -10},
       {0, 0, 0},
       false,
       {1, 1, 10},
       {10 * t30 * aspect, 5 + 10 * t30, 0}},
      {"bottom-left corner",
       {0, 0, 0},
       {0, 0, 0},
       false,
       {0, 0, 2},
       {-2 * t30 * aspect, -2 * t30, 2}},
      {"centre is straight ahead", {1, 2, 3}, {0, 0, 0}, false, {0.5f, 0.5f, 7}, {1, 2, 10}},
      // Heading 90 faces +x; its right hand then points to -z (left-handed, y up).
      {"turned to +x", {0, 0, 0}, {0, 90, 0}, false, {0.5f, 0.5f, 3}, {3, 0, 0}},
      {"turned to +x, right edge",
       {0, 0, 0},
       {0, 90, 0},
       false,
       {1, 0.5f, 1},
       {1, 0, -t30 * aspect}},
      {"orthographic ignores depth for size",
       {0, 0, -5},
       {0, 0, 0},
       true,
       {0, 0, 5},
       {-5 * aspect, -5, 0}},
  };
  for (const auto& c : cases) {
    // A new engine for each row, so no camera from an earlier row is in the world.
    bctest::TestEngine t;
    bc::World& w = t.emptyWorld();
    bc::Object& o = w.createObject("Cam");
    o.setPosition(c.position);
    o.setEuler(c.euler);
    auto& cam = o.add<bc::Camera>();
    cam.orthographic = c.ortho;
    expectNear(cam.viewportToWorld(c.viewport), c.expected, c.label);
  }
}

// Points the camera reports for viewport positions project back onto the same viewport
// positions: view and projection agree with viewportToWorld, including depth.
TEST(Camera, ProjectionMapsViewportPointsBack) {
  for (bool ortho : {false, true}) {
    bctest::TestEngine t;
    bc::Object& o = t.emptyWorld().createObject("Cam");
    o.setPosition({2, 3, -4});
    // All three angles are non-zero, so a view matrix that applied them in another order or sign
    // than viewportToWorld would miss the points.
    o.setEuler({20, 35, 10});
    auto& cam = o.add<bc::Camera>();
    cam.orthographic = ortho;
    // Not the default 9:16, so the projection and viewportToWorld must both read the field to
    // agree.
    cam.aspect = 0.6f;
    const bc::Mat4 vp = cam.projectionMatrix() * cam.viewMatrix();
    for (Vec3 v : {Vec3(0.5f, 0.5f, 5), Vec3(1, 1, 10), Vec3(0.1f, 0.8f, 50), Vec3(0, 0, 1)}) {
      const bc::Vec4 clip = vp * bc::Vec4(cam.viewportToWorld(v), 1);
      // The perspective divide: without it the perspective points would still be scaled by their
      // depth.
      const Vec3 ndc = Vec3(clip) / clip.w;
      const std::string label = std::string(ortho ? "ortho " : "persp ") + std::to_string(v.x) +
                                "," + std::to_string(v.y);
      // Viewport 0..1 becomes -1..1 in normalized device coordinates: 0.1 maps to -0.8 and 0.8 to
      // 0.6.
      EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-4f) << label;
      EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-4f) << label;
      // Depth is only checked to lie strictly between the two planes, so the depths 1 to 50 above
      // must stay inside the camera's default near and far range.
      EXPECT_GT(ndc.z, -1) << label;  // in front of the near plane
      EXPECT_LT(ndc.z, 1) << label;
    }
  }
}

// --- AnimationPlayer ---

const char* kAnimatedScene = R"({"name": "Anim", "objects": [
  {"name": "Bob", "position": [4, 0, 0], "components": [{"class": "AnimationPlayer",
    "playOnStart": "bob",
    "clips": [
      {"name": "bob", "loop": true, "keys": [
        {"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 2, 0]}]},
      {"name": "once", "loop": false, "keys": [
        {"time": 0, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 0, 6]}]},
      {"name": "spin", "keys": [
        {"time": 0, "rotation": [0, 0, 0]}, {"time": 2, "rotation": [0, 360, 0]}]},
      {"name": "away", "loop": false, "relative": true, "keys": [
        {"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 3, 10]}]}
    ]}]}]})";

TEST(AnimationPlayer, LoopingClipWrapsAtItsLength) {
  bctest::TestEngine t(60);
  // 60 is the frame rate: each frame advances the clips by 1/60 s, which the frame counts below
  // are worked out from.
  t.load(kAnimatedScene);
  bc::Object& o = t.obj("/Bob");
  auto* player = o.get<bc::AnimationPlayer>();
  // playOnStart has already taken effect when load returns, before any frame is run.
  EXPECT_EQ(player->currentClip(), "bob");
  t.frames(30);  // 0.5 s
  EXPECT_NEAR(o.localPosition().y, 1.0f, 1e-3f);
  // 90 frames in all are 1.5 s; the clip is 1 s long, so it stands at 0.5 s again and y is half of
  // 2. A clip held at its end would give 2.
  t.frames(60);  // 1.5 s: half way through the second round, not held at the end
  EXPECT_NEAR(o.localPosition().y, 1.0f, 1e-3f);
  EXPECT_TRUE(player->isPlaying());
}

TEST(AnimationPlayer, ClipWithoutLoopHoldsItsLastPoseAndStops) {
  bctest::TestEngine t(60);
  t.load(kAnimatedScene);
  bc::Object& o = t.obj("/Bob");
  auto* player = o.get<bc::AnimationPlayer>();
  player->play("once");
  EXPECT_NEAR(o.localPosition().z, 0, 1e-5f);  // the first pose at once
  // One second, twice the length of the clip, so the end is passed well before the checks.
  t.frames(60);
  EXPECT_NEAR(o.localPosition().z, 6, 1e-4f);
  EXPECT_FALSE(player->isPlaying());
  // A finished clip is no longer current: its name gives way to an empty one, though its last pose
  // stays on the object.
  EXPECT_EQ(player->currentClip(), "");
}

TEST(AnimationPlayer, RotationClipTurnsFullyAndLeavesThePositionAlone) {
  bctest::TestEngine t(60);
  t.load(kAnimatedScene);
  bc::Object& o = t.obj("/Bob");
  // Loading started "bob", which writes the position. Stopping it and placing the object by hand
  // gives the last check a known value, since "spin" has rotation keys only.
  o.get<bc::AnimationPlayer>()->stop();
  o.setLocalPosition({4, 0, 0});
  o.get<bc::AnimationPlayer>()->play("spin");
  t.frames(30);  // 0.5 s of 2 s: a quarter turn, heading +x
  expectNear(o.forward(), {1, 0, 0}, "forward after a quarter", 1e-3f);
  t.frames(30);  // half a turn: heading -z (a mix of Euler 0 and 360 would be no turn at all)
  expectNear(o.forward(), {0, 0, -1}, "forward after a half", 1e-3f);
  expectNear(o.localPosition(), {4, 0, 0}, "position untouched");
}

// A relative clip moves the object on from wherever it stands when the clip starts.
TEST(AnimationPlayer, RelativeClipMovesOnFromWhereTheObjectIs) {
  bctest::TestEngine t(60);
  t.load(kAnimatedScene);
  bc::Object& o = t.obj("/Bob");
  auto* player = o.get<bc::AnimationPlayer>();
  // The second start is far from the scene's own (4, 0, 0), so a base remembered from loading, or
  // from the first round, would show.
  for (const bc::Vec3 from : {bc::Vec3(4, 0, 0), bc::Vec3(-7, 5, 30)}) {
    player->stop();
    // The object has to be placed before play, because the clip takes its base from where the
    // object stands at that moment.
    o.setLocalPosition(from);
    player->play("away");
    expectNear(o.localPosition(), from, "starts where it stood");
    t.frames(30);
    expectNear(o.localPosition(), from + bc::Vec3(0, 1.5f, 5), "half way", 1e-3f);
    // 70 frames are about 1.17 s, past the clip's 1 s, so the full offset (0, 3, 10) is reached
    // once and not run on.
    t.frames(40);
    expectNear(o.localPosition(), from + bc::Vec3(0, 3, 10), "held at its end", 1e-3f);
    EXPECT_FALSE(player->isPlaying());
  }
}

TEST(AnimationPlayer, UnknownClipIsLoggedAndStops) {
  bctest::TestEngine t;
  t.load(kAnimatedScene);
  auto* player = t.obj("/Bob").get<bc::AnimationPlayer>();
  // "bob" is playing at this point, so the check below also shows that an unknown name ends the
  // running clip instead of leaving it on.
  player->play("flyNormal");
  EXPECT_FALSE(player->isPlaying());
  // Must hold before back() is called, which is undefined on an empty list.
  ASSERT_FALSE(t.log.entries().empty());
  EXPECT_NE(t.log.entries().back().text.find("flyNormal"), std::string::npos);
}

// --- BurstEffect ---

TEST(BurstEffect, DestroysItsObjectAfterItsLifetime) {
  bctest::TestEngine t(60);
  bc::World& w = t.load(R"({"name": "B", "templates": [
      {"name": "Spark", "components": [{"class": "BurstEffect", "lifetime": 0.5}]}],
    "objects": [{"name": "Keep"}]})");
  // A burst copied from a template at run time, as scenery scripts make them.
  bc::Object& burst = w.instantiate(*w.templates().find("Spark"), nullptr);
  // The id is kept because the reference to the burst dangles once the object is destroyed;
  // alive() compares ids and never touches burst itself.
  const bc::ObjectId id = burst.id();
  const auto alive = [&] {
    for (const auto& r : w.roots())
      if (r->id() == id) return true;
    return false;
  };
  t.frames(25);  // 0.42 s
  EXPECT_TRUE(alive());
  EXPECT_NEAR(burst.get<bc::BurstEffect>()->age(), 25.0f / 60, 1e-4f);
  t.frames(10);  // 0.58 s
  EXPECT_FALSE(alive());
  // The effect takes away its own object only; the other root stays.
  EXPECT_NE(w.findByPath("/Keep"), nullptr);
}

// --- SkyController ---

TEST(SkyController, ColourGroupsWrapRoundMidnight) {
  const bc::Color night(0, 0, 0.2f, 1), noon(0.4f, 0.6f, 1, 1);
  // The two keys are 12 hours apart both ways round the clock, so each hour past a key adds 1/12
  // to the mix. At 21 h, 3 hours past 18, it is 0.25 of the way back to night; 27 h wraps to 3 h,
  // 9 hours past 18, hence 0.75.
  bc::SkyColorGroup g{"SkyUpperColorKey", {{6, night}, {18, noon}}};
  const struct {
    float hour;
    bc::Color want;
  } cases[] = {
      {6, night},
      {12, glm::mix(night, noon, 0.5f)},
      {18, noon},
      {0, glm::mix(noon, night, 0.5f)},    // 18 -> 6 next day passes midnight half way
      {21, glm::mix(noon, night, 0.25f)},  // after the last key
      {27, glm::mix(noon, night, 0.75f)},  // 27 h is 3 h
  };
  for (const auto& c : cases) {
    // Starts at -1, which no expected colour contains, so a channel left unwritten fails.
    bc::Color out(-1);
    ASSERT_TRUE(bc::SkyController::evaluate(g, c.hour, out));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-5f) << "hour " << c.hour;
  }
  bc::Color untouched(0.5f);
  // A group without keys has no colour to give, which evaluate reports by returning false.
  EXPECT_FALSE(bc::SkyController::evaluate({"Empty", {}}, 3, untouched));
}

TEST(SkyController, RedrawPicksUpChangedKeys) {
  bctest::TestEngine t;
  // Each group has a single key, so its colour is the same at every hour and the checks do not
  // depend on timeOfDay.
  t.load(R"({"name": "Sky", "objects": [{"name": "Sky", "components": [
    {"class": "SkyController", "timeOfDay": 12, "profile": [
      {"name": "SkyUpperColorKey", "keys": [{"time": 0, "color": "#0000FF"}]},
      {"name": "SkyMiddleColorKey", "keys": [{"time": 0, "color": "#00FF00"}]},
      {"name": "SkyLowerColorKey", "keys": [{"time": 0, "color": "#FF0000"}]}]}]}]})");
  auto* sky = t.obj("/Sky").get<bc::SkyController>();
  // Computed at creation from the profile.
  EXPECT_EQ(sky->upper, bc::Color(0, 0, 1, 1));
  EXPECT_EQ(sky->middle, bc::Color(0, 1, 0, 1));
  EXPECT_EQ(sky->lower, bc::Color(1, 0, 0, 1));
  // Taken before the edit, to show that redraw raises the version; the test does not fix by how
  // much.
  const uint32_t before = sky->version();

  // What the hue drift does each frame: first keys of two groups, then redraw.
  const bc::Color hue(0.8f, 0.16f, 0.5f, 1);
  // The edit goes straight into the profile the component holds, so redraw can find it without the
  // profile being set again.
  sky->currentProfile().group("SkyMiddleColorKey")->keys[0].color = hue;
  sky->currentProfile().group("SkyUpperColorKey")->keys[0].color = hue;
  EXPECT_EQ(sky->middle, bc::Color(0, 1, 0, 1));  // nothing changes before the redraw
  sky->redraw();
  EXPECT_EQ(sky->middle, hue);
  EXPECT_EQ(sky->upper, hue);
  // The lower group was not edited, so computing it again gives the same red.
  EXPECT_EQ(sky->lower, bc::Color(1, 0, 0, 1));
  EXPECT_GT(sky->version(), before);
}

// --- line strips ---

TEST(LineStrip, LocalLinesFollowTheirObjectAndShortOnesAddNothing) {
  bc::LineRenderer line;
  // Makes the positions local, so that toWorld applies to them and the strip lands at z = 5
  // instead of 0.
  line.useWorldSpace = false;
  line.startWidth = line.endWidth = 1;
  line.positions = {{0, 0, 0}, {2, 0, 0}};
  const bc::Mat4 toWorld = glm::translate(bc::Mat4(1), Vec3(0, 0, 5));
  bc::ViewFacing view;
  // The eye is level with the line and in front of its middle, so the width must open along y:
  // each pair sits at about y = -0.5 and 0.5.
  view.eye = {1, 0, -5};
  std::vector<bc::StripVertex> out;
  // Two vertices for each of the two points. An assert, because the loop below reads out[0] to
  // out[3].
  ASSERT_EQ(bc::appendLineStrip(line, toWorld, view, out), 4u);
  // Each pair straddles its moved point, one width apart, across the line and facing the eye.
  for (int i = 0; i < 2; ++i) {
    const Vec3 mid = (out[2 * i].position + out[2 * i + 1].position) * 0.5f;
    expectNear(mid, Vec3(2.0f * i, 0, 5), "midpoint " + std::to_string(i));
    EXPECT_NEAR(glm::length(out[2 * i].position - out[2 * i + 1].position), 1, 1e-5f);
    EXPECT_NEAR(glm::dot(out[2 * i].position - out[2 * i + 1].position, Vec3(1, 0, 0)), 0, 1e-5f);
  }
  // A single point has no direction to draw along. The call returns 0 and leaves the four earlier
  // vertices in place, since the function appends to out and does not clear it.
  line.positions.resize(1);
  EXPECT_EQ(bc::appendLineStrip(line, toWorld, view, out), 0u);
  EXPECT_EQ(out.size(), 4u);
}

// --- scene fields ---

TEST(RenderFields, SceneSetsEveryComponent) {
  bctest::TestEngine t;
  t.load(R"({"name": "F", "objects": [{"name": "A", "components": [
    {"class": "MeshRenderer", "mesh": "cylinder", "color": "#FF000080", "textureOffset": [0.5, 0],
     "textureScale": [2, 3], "lit": false, "transparent": true, "emission": [0.1, 0.2, 0.3]},
    {"class": "Light", "type": "spot", "color": [1, 0.5, 0], "intensity": 2, "range": 7,
     "spotAngle": 45},
    {"class": "Camera", "fieldOfView": 50, "orthographic": true, "orthographicSize": 3},
    {"class": "LineRenderer", "startWidth": 0.5, "endWidth": 0.1, "startColor": "#FFFFFF",
     "endColor": "#000000", "repeatPerSegment": true, "positions": [[0, 0, 0], [1, 0, 0]]}]}]})");
  bc::Object& a = t.obj("/A");
  auto* mr = a.get<bc::MeshRenderer>();
  EXPECT_EQ(mr->mesh, bc::Primitive::Cylinder);
  // The last two hex digits are alpha: 0x80 is 128, about 0.502 of 255.
  EXPECT_NEAR(mr->material.color.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(mr->material.textureOffset, bc::Vec2(0.5f, 0));
  EXPECT_EQ(mr->material.textureScale, bc::Vec2(2, 3));
  EXPECT_FALSE(mr->material.lit);
  EXPECT_TRUE(mr->material.transparent);
  // The scene gives three numbers; the missing alpha is filled in as 1.
  EXPECT_EQ(mr->material.emission, bc::Color(0.1f, 0.2f, 0.3f, 1));
  auto* light = a.get<bc::Light>();
  EXPECT_EQ(light->type, bc::LightType::Spot);
  EXPECT_EQ(light->range, 7);
  EXPECT_EQ(a.get<bc::Camera>()->orthographicSize, 3);
  auto* line = a.get<bc::LineRenderer>();
  EXPECT_TRUE(line->repeatPerSegment);
  EXPECT_EQ(line->positionCount(), 2);

  // A copy duplicates the flattened material fields too.
  bc::Object& copy = t.world().instantiate(a, nullptr);
  // The scene writes textureScale directly on the component, but it is stored inside material, so
  // this shows that copying reaches the nested value.
  EXPECT_EQ(copy.get<bc::MeshRenderer>()->material.textureScale, bc::Vec2(2, 3));
}

TEST(RenderFields, BadValuesNameTheFieldAndTheReason) {
  struct Case {
    const char* component;
    // A piece of the message, not the whole, so the wording around it may change as long as the
    // reason stays.
    const char* expected;
  } cases[] = {
      {R"({"class": "MeshRenderer", "mesh": "teapot"})", "\"cube\" | \"plane\""},
      {R"({"class": "Light", "type": 3})", "\"directional\" | \"point\" | \"spot\""},
      {R"({"class": "AnimationPlayer", "clips": [{"name": "a", "keys": [{"time": 0, "pos": [0, 0, 0]}]}]})",
       "unknown member 'pos'"},
      {R"({"class": "AnimationPlayer", "clips": [{"name": "a", "keys": [{"time": 0, "scale": [1, 1, 1]}, {"time": 1}]}]})",
       "same parts"},
      {R"({"class": "AnimationPlayer", "clips": [{"name": "a", "keys": [{"time": 1}, {"time": 0}]}]})",
       "time order"},
      {R"({"class": "SkyController", "profile": [{"name": "SkyUpperColorKey", "keys": [{"time": 0, "color": "blue"}]}]})",
       "#RRGGBB"},
      {R"({"class": "MeshRenderer", "texture": "no/such.png"})", "no/such.png"},
  };
  for (const auto& c : cases) {
    bctest::TestEngine t;
    const std::string err =
        t.loadError(std::string(R"({"name": "Bad", "objects": [{"name": "Obj", "components": [)") +
                    c.component + "]}]}");
    // The message must say where the mistake is, by the object's path, as well as what it is.
    EXPECT_NE(err.find("/Obj"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

}  // namespace
