// Taps count at their own time: a scripted tap between two frames turns the runner where it was
// at that moment of the music, whatever the frame rate, and a tap a little before or after a
// corner turns the runner onto the next piece of floor.
#include <cmath>
#include <limits>
#include <vector>

#include "platform/input/scripted_input.h"
#include "run_test_support.h"

namespace runtest {
namespace {

using TapTiming = RunTest;

TEST_F(TapTiming, AFractionalTapTurnsAtItsOwnMusicTimeAtEveryFrameRate) {
  for (const double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    resetSharedState();
    t.dt = 1 / fps;
    load(runnerScene());
    const double base = t.engine->now();  // the engine lives on from the last frame rate
    auto events = bc::parseInputScript("0.5 space\n1.503 tap\n2.2517 tap\n", "taps.txt").events;
    for (auto& e : events) e.seconds += base;
    bc::ScriptedInput script(std::move(events));
    t.engine->setInputSource(&script);
    while (t.engine->now() < base + 3.0) frame();
    t.engine->setInputSource(&player);

    // Music time of each tap: its age now, taken off the music position now.
    const MainLine& r = runner();
    ASSERT_TRUE(r.StartAudio->isPlaying());
    const double music = r.StartAudio->time(), now = t.engine->now();
    const double first = music - (now - base - 1.503);
    const double second = music - (now - base - 2.2517);
    // Speed 10: +z to the first turn, +x to the second, +z again.
    const bc::Vec3 p = r.object().position();
    EXPECT_NEAR(p.x, 10 * (second - first), 0.01) << "within 1 ms of travel";
    EXPECT_NEAR(p.z, 10 * first + 10 * (music - second), 0.01);
  }
}

// A corner the runner reaches on a frame boundary at 30, 60 and 144 fps (z = 20 at speed 10:
// 2 s into the music), on floor as narrow as a stage's: one piece along +z to just past the
// corner, the next along +x from just behind it. A missed turn runs off the first piece's end.
json cornerScene() {
  json scene = runnerScene();
  json& floor = scene["objects"][2];
  floor["position"] = {0, -0.5, 10};
  floor["components"][0]["size"] = {3, 1, 23};
  return withObjects(scene,
                     {{{"name", "Floor2"},
                       {"tag", "Floor"},
                       {"position", {19.25, -0.5, 20}},
                       {"components", {{{"class", "BoxCollider"}, {"size", {41.5, 1, 3}}}}}},
                      {{"name", "Turn000"},
                       {"position", {0, 0, 20}},
                       {"components", {{{"class", "TurnMarker"}, {"turn", 0}, {"time", 2.0}}}}}});
}

TEST_F(TapTiming, ATapJustBeforeOrAfterACornerOnAFrameBoundaryTurnsOntoTheNextPiece) {
  constexpr double kCorner = 2.0;  // music time the runner reaches the corner
  struct Case {
    double offset;  // tap music time minus the corner's; NaN: no tap
    bool turns;
  };
  const Case cases[] = {{-0.0025, true},
                        {0.0, true},
                        {0.0025, true},
                        {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const double fps : {30.0, 60.0, 144.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(fps) + " fps, tap at " + std::to_string(c.offset * 1000) + " ms");
      resetSharedState();
      t.dt = 1 / fps;
      load(cornerScene());
      startRun();
      const MainLine& r = runner();
      ASSERT_TRUE(framesUntil([&] { return r.StartAudio->time() > 0.5; }));
      // The tap on the event timeline: the music runs with it from here on.
      std::vector<bc::ScriptEvent> events;
      if (!std::isnan(c.offset)) {
        const double at = t.engine->now() + (kCorner + c.offset - r.StartAudio->time());
        events = bc::parseInputScript("0 space\n", "tap.txt").events;
        events[0].seconds = at;
      }
      bc::ScriptedInput script(std::move(events));
      t.engine->setInputSource(&script);
      framesUntil([&] { return r.over || r.StartAudio->time() >= 4.0; }, 1000);
      t.engine->setInputSource(&player);

      EXPECT_EQ(r.over, !c.turns) << "a missed turn falls off, a turn drives on";
      if (!c.turns) continue;
      const double music = r.StartAudio->time(), tapped = kCorner + c.offset;
      const bc::Vec3 p = r.object().position();
      EXPECT_NEAR(headingOf(r.object()), 90, 1e-3);
      EXPECT_NEAR(p.x, 10 * (music - tapped), 0.01);
      EXPECT_NEAR(p.z, 10 * tapped, 0.01);
      ASSERT_EQ(r.turnErrors().size(), 1u);
      EXPECT_NEAR(r.turnErrors()[0], c.offset, 5e-5);
    }
  }
}

}  // namespace
}  // namespace runtest
