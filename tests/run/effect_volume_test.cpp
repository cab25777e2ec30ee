// Effect volumes and timing hints: a burst at a fixed place, and a hint sign on the car that
// blocks turns for its time in the normal mode.
#include "platform/math/easing.h"
#include "run/NewHintManager.h"
#include "run_test_support.h"

namespace runtest {
namespace {

// Loads a runner scene with a hint, a burst and a slide volume parked far ahead, which the tests
// bring to the runner one at a time.
class Hint : public RunTest {
 protected:
  void begin(float showTime, bool normal) {
    resetSharedState();
    // Set after the reset and before the load, because the hint volume is already inactive after
    // loading when this is false.
    GmaeAtribute::isNormal = normal;
    json scene = withObjects(
        runnerScene(),
        {volume("Hint", {0, 0.5f, 500},
                {{"class", "NewHintManager"},
                 {"HintOjb", "Sign"},
                 {"PositionVector", {0, 1, 0}},
                 {"RoationVector", {0, 0, 10}},
                 {"ShowTime", showTime}}),
         volume("Burst", {0, 0.5f, 700},
                {{"class", "FXManager"}, {"EffectObj", "Flash"}, {"positionVector", {3, 2, 1}}}),
         volume("SlideStart", {0, 0.5f, 600}, {{"class", "SlideController"}})});
    scene["templates"].push_back({{"name", "Sign"}});
    scene["templates"].push_back({{"name", "Flash"}});
    load(scene);
    startRun();
    frames(5);
  }
  // Switches the volume on, moves it onto the runner and runs one frame for the contact to
  // register. Because it activates the volume, it cannot show that one was switched off.
  void enter(const char* path) {
    t.obj(path).setActive(true);
    t.obj(path).setPosition(runner().object().position());
    frame();
  }
  // A tap; true when it turned the runner.
  bool tapTurns() {
    const float before = headingOf(runner().object());
    tap();
    frame();
    return headingOf(runner().object()) != before;
  }
  // Null until a hint has been shown; afterwards the sign of the latest entry.
  bc::Object* sign() { return t.obj("/Hint").get<NewHintManager>()->sign(); }
};

TEST_F(Hint, SignPopsUpOnTheCarAndBlocksTurnsForItsTime) {
  begin(0.5f, true);
  MainLine& r = runner();
  enter("/Hint");
  EXPECT_FALSE(r.controlFlg);
  ASSERT_NE(sign(), nullptr);
  EXPECT_EQ(sign()->parent(), r.MainBody) << "the sign rides on the car body";
  EXPECT_EQ(sign()->localPosition(), bc::Vec3(0, 1, 0));
  EXPECT_NEAR(sign()->localEuler().z, 10, 1e-3);

  // With the frame inside enter() this makes five, or 0.083 s of 0.16 s. OutExpo is then at about
  // 0.973, and x is 1.12 times that.
  frames(4);  // 5 of the pop-up's 0.16 s frames
  const bc::Vec3 s = sign()->localScale();
  EXPECT_NEAR(s.y, bc::ease(bc::Ease::OutExpo, (5 / 60.0f) / 0.16f), 1e-3);
  EXPECT_FLOAT_EQ(s.x, 1.12f * s.y);
  EXPECT_FLOAT_EQ(s.z, s.y);

  // Counted first because sparks may already be present; only the change matters.
  const int effects = countRoots("Spark");
  EXPECT_FALSE(tapTurns());
  EXPECT_EQ(countRoots("Spark"), effects) << "a blocked tap spawns no tap effect";
  frames(3);  // the pop-up is over
  EXPECT_EQ(sign()->localScale(), bc::Vec3(1.12f, 1, 1));

  frames(22);  // past the 0.5 s
  EXPECT_TRUE(r.controlFlg);
  // The sign is deactivated rather than destroyed, so its pointer can still be read.
  EXPECT_FALSE(sign()->activeSelf());
  EXPECT_TRUE(tapTurns());
  EXPECT_EQ(countRoots("Spark"), effects + 1);
}

TEST_F(Hint, EnteringAgainWithinTheTimePutsBothSignsAway) {
  begin(0.5f, true);
  enter("/Hint");
  bc::Object* first = sign();
  frames(10);
  // The volume has to leave the runner for a frame, or bringing it back would not be a new entry.
  t.obj("/Hint").setPosition({0, 0.5f, 500});
  frame();
  enter("/Hint");
  ASSERT_NE(sign(), first);
  // 40 frames exceed the 30 of the second sign's half second, so both signs are due to be gone.
  frames(40);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(sign()->activeSelf());
  EXPECT_TRUE(runner().controlFlg);
}

TEST_F(Hint, ZeroShowTimeGivesTurnsBackOnTheNextFrame) {
  begin(0, true);
  enter("/Hint");
  EXPECT_FALSE(runner().controlFlg);
  frame();
  EXPECT_TRUE(runner().controlFlg);
}

TEST_F(Hint, HoldModeTurnsWhileTheSignShows) {
  // Two seconds keep the sign showing throughout the test, so the turn cannot come from its time
  // running out.
  begin(2, true);
  enter("/SlideStart");
  enter("/Hint");
  EXPECT_FALSE(runner().controlFlg);
  EXPECT_TRUE(tapTurns());
}

TEST_F(Hint, SpecialModeHasNoHints) {
  begin(2, false);
  EXPECT_FALSE(t.obj("/Hint").activeSelf());
  // Moved by hand instead of through enter(), which would activate the volume and defeat the
  // check.
  t.obj("/Hint").setPosition(runner().object().position());
  frame();
  EXPECT_TRUE(runner().controlFlg);
  EXPECT_EQ(sign(), nullptr);
  EXPECT_TRUE(tapTurns());
}

TEST_F(Hint, EffectVolumeSpawnsItsEffectWhereItSays) {
  begin(0, false);
  // The loaded template alone does not count as a root object.
  EXPECT_EQ(countRoots("Flash"), 0);
  enter("/Burst");
  ASSERT_EQ(countRoots("Flash"), 1);
  for (auto& o : t.world().roots())
    if (o->name() == "Flash") {
      // The position is absolute: the volume now sits at the runner, yet the effect appears at
      // exactly the configured point.
      EXPECT_EQ(o->position(), bc::Vec3(3, 2, 1));
    }
}

}  // namespace
}  // namespace runtest
