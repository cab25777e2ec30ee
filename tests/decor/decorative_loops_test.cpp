// Decorative loops: note flights, bobs and spins, the endless background, the sky's hue drift and
// the texture scroll.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decor_test_support.h"
#include "platform/render/render_components.h"

namespace {

using decortest::near;

// Note images scattered away from the car body, so a flight that starts where the scene put them
// shows.
constexpr const char* kNotes = R"(
    {"name": "Body", "position": [100, 200, 5]},
    {"name": "Wheel1"}, {"name": "Wheel2"},
    {"name": "N1", "position": [-50, 0, 0]}, {"name": "N2", "position": [0, -70, 9]},
    {"name": "N3", "position": [300, 40, 0]}, {"name": "N4", "position": [7, 7, 7]})";

// One leg runs from the car body to body + (dx, dy) with z 0 and takes seconds; delay holds back
// only the first leg. N1 flies from (100, 200, 5) to (250, 480, 0).
struct NoteFlight {
  const char* note;
  float dx, dy, seconds, delay;
};

constexpr NoteFlight kFlights[] = {
    {"/N1", 150, 280, 2.5f, 0},
    {"/N2", -100, 280, 2.6f, 0.5f},
    {"/N3", -10, 240, 3.0f, 0.8f},
    {"/N4", 40, 240, 2.8f, 0.6f},
};

// Times such as 2.6 s still fall between frames (166.4 of them), so the tests derive their
// expectations from the frames really run, not from the nominal time.
struct LoopsTest : decortest::DecorTest {
  // 1/64 s frames add up exactly, so the tweens' clocks match the expectations' to the bit.
  LoopsTest() : DecorTest(64) {}
};

TEST_F(LoopsTest, NotesFlyFromTheCarBodyAfterTheirDelaysAndStartAgainFromIt) {
  for (const char* component :
       {R"({"class": "MusicAniController", "CarBody": "/Body", "MusicImage1": "/N1",
            "MusicImage2": "/N2", "MusicImage3": "/N3", "MusicImage4": "/N4"})",
        R"({"class": "CarAniManager", "CarBody": "/Body", "CarWheel1Obj": "/Wheel1",
            "CarWheel2Obj": "/Wheel2", "MusicImage1": "/N1", "MusicImage2": "/N2",
            "MusicImage3": "/N3", "MusicImage4": "/N4"})"}) {
    SCOPED_TRACE(component);
    t.load(std::string(R"({"objects": [)") + kNotes + R"(, {"name": "Notes", "components": [)" +
           component + "]}]}");
    const bc::Vec3 body{100, 200, 5};
    // No frame has run yet, so the notes must be moved to the body by the load itself, including
    // those that still have to wait out a delay.
    for (const NoteFlight& f : kFlights)
      EXPECT_TRUE(near(t.obj(f.note).position(), body)) << f.note << " starts on the car body";

    // Sample the flights at moments before, inside and one cycle after each first flight.
    struct Sample {
      int frame;
      const NoteFlight* flight;
    };
    std::vector<Sample> samples;
    for (const NoteFlight& f : kFlights) {
      // Two frames short of the delay the note must still wait on the body: 0.5 s is frame 32,
      // sampled at 30. N1 has no delay, and its sample would be frame -2.
      if (f.delay > 0) samples.push_back({framesFor(f.delay) - 2, &f});
      samples.push_back({framesFor(f.delay + f.seconds * 0.5), &f});
      // 1.3 legs is 0.3 into the second flight, so the delay must not be repeated: N1 at 3.25 s,
      // frame 208.
      samples.push_back({framesFor(f.delay + f.seconds * 1.3), &f});
    }
    // The engine only runs forward, so the samples of all four flights are merged in frame order
    // and each step runs just the difference.
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.frame < b.frame; });
    int done = 0;
    for (const Sample& s : samples) {
      t.frames(s.frame - done);
      done = s.frame;
      const NoteFlight& f = *s.flight;
      const double active = done * t.dt - f.delay;
      bc::Vec3 expected = body;
      if (active > 0) {
        // Dropping the whole legs makes each flight start at the body again instead of turning
        // back: N1 at 3.25 s has 3.25 / 2.5 = 1.3 legs, so into is 0.3.
        const double legs = active / f.seconds;
        const auto into = static_cast<float>(legs - std::floor(legs));
        expected = body + (bc::Vec3(body.x + f.dx, body.y + f.dy, 0) - body) *
                              bc::ease(bc::Ease::InSine, into);
      }
      EXPECT_TRUE(near(t.obj(f.note).position(), expected, 1e-2f))
          << f.note << " at " << done * t.dt << " s";
    }
  }
}

// Bobs go to their offset and back, linearly, one leg per period; spins turn about the own z axis.
TEST_F(LoopsTest, BobsAndSpinsKeepTheirPeriodsAndSpeeds) {
  struct Bob {
    const char* piece;
    bc::Vec3 offset;
    float leg;
  };
  struct Spin {
    const char* piece;
    float degreesPerSecond;
  };
  struct Case {
    const char* objects;
    std::vector<Bob> bobs;
    std::vector<Spin> spins;
  } cases[] = {
      {R"({"name": "Body", "position": [1, 2, 3]}, {"name": "W1", "rotation": [0, 90, 0]},
          {"name": "W2"}, {"name": "N1"}, {"name": "N2"}, {"name": "N3"}, {"name": "N4"},
          {"name": "Car", "components": [{"class": "CarAniManager", "CarBody": "/Body",
            "CarWheel1Obj": "/W1", "CarWheel2Obj": "/W2", "MusicImage1": "/N1",
            "MusicImage2": "/N2", "MusicImage3": "/N3", "MusicImage4": "/N4"}]})",
       {{"/Body", {0, 6, 0}, 0.5f}},
       {{"/W1", -120}, {"/W2", -120}}},
      {R"({"name": "Body", "position": [1, 2, 3]}, {"name": "W1"}, {"name": "W2"},
          {"name": "Back1", "position": [0, 0, 50]}, {"name": "Back2", "position": [1000, 0, 50]},
          {"name": "Loop", "components": [{"class": "AniController", "ani1": "/Back1",
            "ani2": "/Back2", "CarBodyObj": "/Body", "CarWheel1Obj": "/W1", "CarWheel2Obj": "/W2"}]})",
       {{"/Body", {0, 5, 0}, 0.5f}},
       {{"/W1", -120}, {"/W2", -120}}},
      {R"({"name": "Badge", "position": [4, 4, 0]}, {"name": "Disc", "rotation": [30, 0, 0]},
          {"name": "Ring", "position": [-3, 0, 1]},
          {"name": "Item", "components": [{"class": "ItemActivityManager", "ActivityObj": "/Badge",
            "CDObj": "/Disc", "RingObj": "/Ring"}]})",
       {{"/Badge", {0, 2, 0}, 1.2f}, {"/Ring", {1.5f, 0, 0}, 1.0f}},
       {{"/Disc", -20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    t.load(std::string(R"({"objects": [)") + c.objects + "]}");
    // Starting poses are taken from the loaded scene before any frame, so bobs and spins are
    // measured from what the scene authored. /W1 and /Disc start turned, which shows whether a
    // spin keeps that rotation.
    std::vector<bc::Vec3> from;
    std::vector<bc::Quat> authored;
    for (const Bob& b : c.bobs) from.push_back(t.obj(b.piece).position());
    for (const Spin& s : c.spins) authored.push_back(t.obj(s.piece).localRotation());
    std::vector<int> frames;
    // The moments cover the way out, the far end, half way back, the start again and the second
    // way back.
    for (const Bob& b : c.bobs)
      for (float legs : {0.25f, 1.0f, 1.5f, 2.0f, 3.25f}) frames.push_back(framesFor(legs * b.leg));
    std::sort(frames.begin(), frames.end());
    int done = 0;
    for (int frame : frames) {
      t.frames(frame - done);
      done = frame;
      const double now = done * t.dt;
      for (size_t i = 0; i < c.bobs.size(); ++i) {
        const Bob& b = c.bobs[i];
        const double legs = now / b.leg;
        const double leg = std::floor(legs);
        auto f = static_cast<float>(legs - leg);
        // Odd legs run backwards. With a 0.5 s leg, 1.625 s is 3.25 legs: leg 3, f = 0.25 turned
        // into 0.75, so the body that bobs by 6 from y = 2 stands at 6.5.
        if (static_cast<long long>(leg) % 2 == 1) f = 1 - f;
        EXPECT_TRUE(near(t.obj(b.piece).position(), from[i] + b.offset * f, 1e-3f))
            << b.piece << " at " << now << " s";
      }
      for (size_t i = 0; i < c.spins.size(); ++i) {
        const Spin& s = c.spins[i];
        // The spin is multiplied on the right, so it turns about the piece's own z axis after the
        // authored rotation; on the left it would turn about the parent's.
        const bc::Quat expected =
            authored[i] * bc::eulerToQuat({0, 0, static_cast<float>(s.degreesPerSecond * now)});
        EXPECT_LT(decortest::degreesBetween(t.obj(s.piece).localRotation(), expected), 0.01f)
            << s.piece << " at " << now << " s";
      }
    }
  }
}

// At a frame time of 0.5 s the pieces move 30 units left a frame; once the second has passed
// x = 0 both jump back to the starting places, swapped, without moving in that frame.
using DecorLoopsTest = decortest::DecorTest;

TEST_F(DecorLoopsTest, BackgroundScrollsAndSwapsItsPieces) {
  // The fixture's engine runs at 60 frames a second; here a separate one at 2 gives the 0.5 s
  // frames, and its own registry needs the components registered again.
  bctest::TestEngine e(2);
  registerDecorComponents(e.registry);
  e.load(R"({"objects": [
      {"name": "Body"}, {"name": "W1"}, {"name": "W2"},
      {"name": "Back1", "position": [0, 5, 1]}, {"name": "Back2", "position": [100, 5, 1]},
      {"name": "Loop", "components": [{"class": "AniController", "ani1": "/Back1", "ani2": "/Back2",
        "CarBodyObj": "/Body", "CarWheel1Obj": "/W1", "CarWheel2Obj": "/W2"}]}]})");
  // Row f holds the x of both pieces after f + 1 frames. The jump restores exactly 0 and 100, so
  // the overshoot of -20 is dropped, not carried over.
  const float expected[][2] = {
      {-30, 70}, {-60, 40}, {-90, 10}, {-120, -20},  // Back2 has passed 0
      {100, 0},                                      // the jump: Back2 leads now
      {70, -30}, {40, -60}, {10, -90}, {-20, -120},  // Back1 has passed 0
      {0, 100},                                      // and the jump back
      {-30, 70},
  };
  for (size_t f = 0; f < std::size(expected); ++f) {
    e.frames(1);
    EXPECT_TRUE(near(e.obj("/Back1").position(), {expected[f][0], 5, 1})) << "frame " << f + 1;
    EXPECT_TRUE(near(e.obj("/Back2").position(), {expected[f][1], 5, 1})) << "frame " << f + 1;
  }
}

// The sky's upper and middle colours follow the hue of the time since the load; the texture
// scrolls with the time since the application started.
TEST_F(DecorLoopsTest, SkyHueFollowsTheSceneClockAndTextureTheAppClock) {
  // Three seconds pass in another scene first, so the scene clock and the application clock differ
  // and a mix-up of the two shows.
  t.load(R"({"objects": [{"name": "Warm-up"}]})");
  t.frames(framesFor(3));
  constexpr const char* kScene = R"({"objects": [
      {"name": "Sky", "components": [{"class": "SkyController", "profile": [
          {"name": "SkyUpperColorKey", "keys": [{"time": 12, "color": [0, 0, 0, 1]}]},
          {"name": "SkyMiddleColorKey", "keys": [{"time": 12, "color": [0, 0, 0, 1]}]},
          {"name": "SkyLowerColorKey", "keys": [{"time": 12, "color": [0.1, 0.2, 0.3, 1]}]}]}]},
      {"name": "Drift", "components": [{"class": "ModifySkyAtRuntime"}]},
      {"name": "Fast", "components": [{"class": "ModifySkyAtRuntime", "speed": 0.5}]},
      {"name": "Road", "components": [{"class": "MeshRenderer"}, {"class": "ScrollUV"}]},
      {"name": "River", "components": [{"class": "MeshRenderer"},
          {"class": "ScrollUV", "scrollSpeed_X": 1, "scrollSpeed_Y": -0.25}]}]})";
  struct Case {
    const char* only;  // which drift runs; the other is disabled
    double seconds;    // since the load
    // Saturation and value are 0.8: the largest channel is 0.8 and the smallest 0.8 * (1 - 0.8) =
    // 0.16. At hue 0.3 red is 0.8 * (1 - 0.8 * 0.8) = 0.288. Hue comes round: 0.3 after 2 s would
    // be 1.5 after 10 s, which the table expects as 0.5.
    bc::Color colour;
  } cases[] = {
      {"/Drift", 10, {0.16f, 0.8f, 0.8f, 1}},   // hue 0.5, cyan
      {"/Drift", 2, {0.288f, 0.8f, 0.16f, 1}},  // hue 0.3
      {"/Fast", 1, {0.16f, 0.8f, 0.8f, 1}},     // hue 0.5
      {"/Fast", 0.5, {0.48f, 0.8f, 0.16f, 1}},  // hue 0.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.only) + " after " + std::to_string(c.seconds) + " s");
    t.load(kScene);
    const double appSecondsAtLoad = t.engine->seconds();
    // Both drifts colour the same sky, so the other one must be off before the first frame or the
    // result would mix their speeds.
    for (const char* drift : {"/Drift", "/Fast"})
      t.obj(drift).get<bc::Behaviour>()->setEnabled(std::string(drift) == c.only);
    t.frames(framesFor(c.seconds));
    auto& sky = *t.obj("/Sky").get<bc::SkyController>();
    for (const char* group : {"SkyUpperColorKey", "SkyMiddleColorKey"}) {
      const bc::Color key = sky.currentProfile().group(group)->keys[0].color;
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(key[i], c.colour[i], 1e-4f) << group;
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(sky.upper[i], c.colour[i], 1e-4f) << "redrawn";
      EXPECT_NEAR(sky.middle[i], c.colour[i], 1e-4f) << "redrawn";
    }
    EXPECT_EQ(sky.lower, bc::Color(0.1f, 0.2f, 0.3f, 1)) << "the lower colour is left alone";

    const auto app = static_cast<float>(appSecondsAtLoad + c.seconds);
    // Each load restarts the scene clock but not the application's. If the two were nearly equal,
    // the offsets below could not tell which one drives the scroll; 2.9 leaves room for rounding
    // in the 3 s warm-up.
    ASSERT_GT(app, c.seconds + 2.9);
    const bc::Vec2 road = t.obj("/Road").get<bc::MeshRenderer>()->material.textureOffset;
    const bc::Vec2 river = t.obj("/River").get<bc::MeshRenderer>()->material.textureOffset;
    // Offsets grow without wrapping: 13 s after the application started, as in the first case, the
    // road is at 6.5 and the river at (13, -3.25).
    EXPECT_NEAR(road.x, app * 0.5f, 1e-3f);
    EXPECT_NEAR(road.y, app * 0.5f, 1e-3f);
    EXPECT_NEAR(river.x, app, 1e-3f);
    EXPECT_NEAR(river.y, app * -0.25f, 1e-3f);
  }
}

}  // namespace
