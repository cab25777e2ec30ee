// Taps count at their own time: a scripted tap between two frames turns the runner where it was
// at that moment of the music, whatever the frame rate.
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

}  // namespace
}  // namespace runtest
