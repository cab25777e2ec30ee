// The fixture stage played through: start page, turns, a slide section, stars, checkpoints, the
// end of the stage, and a fail past checkpoint 2 followed by a revive or a restart.
//
// Track (speed 10, then 14): +z to the turn at z = 20, +x to the slide turn at x = 15 (held to
// z = 31), +z to the turn at z = 35, +x to the end at x = 56.
#include <optional>
#include <vector>

#include "platform/scene/scene_manager.h"
#include "platform/ui/widgets.h"
#include "run/RunReport.h"
#include "run_test_support.h"
#include "runpages/ShowPageManager.h"

namespace runtest {
namespace {

// One entry of the route that drive() works through in order. `axis` indexes the position vector
// directly. `at` is compared with >= only, so an entry can describe travel toward larger x or z,
// not the way back.
struct Turn {
  int axis;  // 0: turn when x reaches `at`; 2: when z does
  float at;
  bool hold;  // a slide turn: held until the section ends
};

// The order is part of the data, because drive() looks at kTurns[next] alone. The z = 35 entry,
// for instance, is not looked at until the slide turn at x = 15 has been pressed.
const std::vector<Turn> kTurns = {{2, 20, false}, {0, 15, true}, {2, 35, false}};

// Plays the stage by position instead of by a frame script, so the taps stay on the corners when
// the speed changes. The tests call open(), get past the start page, and then let driveUntil()
// call drive() once per frame.
class FixtureStage : public RunTest {
 protected:
  void open() {
    t.scenes.addScene("fixture_stage", BC_TEST_FIXTURES "/stages/fixture_stage.json");
    std::string error;
    ASSERT_TRUE(t.engine->openScene("fixture_stage", error)) << error;
    // The revive and restart passes open the stage twice on one fixture object, so the route has
    // to begin again at its first turn.
    next = 0;
    holding = false;
  }
  // Calls the button itself, not the pointer. The check for being active in the hierarchy keeps a
  // test from pressing a button that sits on a hidden page.
  void click(const std::string& path) {
    auto* button = t.obj(path).get<bc::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(t.obj(path).activeInHierarchy()) << path;
    button->click();
  }
  // One frame of a player who knows the track: taps at each turn, holds through the slide.
  void drive() {
    MainLine& r = runner();
    // A slide hold ends when the runner is back to normal taps. The slide press must therefore
    // land once hold mode is on; with commonClick still true, the next call would let go at once.
    if (holding && r.commonClick) {
      player.release();
      holding = false;
    } else if (next < kTurns.size() && r.start) {
      const Turn& turn = kTurns[next];
      const float along = r.object().position()[turn.axis];
      // At speed 10 a frame covers 1/6 unit, so 1/12 is half a step and the tap goes to the frame
      // nearest the corner. For the turn at 20, a runner at 19.95 taps now, while one at 19.85
      // waits for the next frame.
      if (along >= turn.at - 1 / 12.0f) {
        player.press();
        if (!turn.hold) pendingRelease = true;
        holding = turn.hold;
        ++next;
        frame();
        // Leaving here keeps the release below out of the frame of the press; a plain tap is let
        // go on the next call.
        return;
      }
    }
    if (pendingRelease) {
      player.release();
      pendingRelease = false;
    }
    frame();
  }
  // Drives one frame before each check, so at least one frame runs even if `done` already holds.
  // The default limit is 20 seconds at 60 frames per second.
  bool driveUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      drive();
      if (done()) return true;
    }
    return false;
  }

  size_t next = 0;
  bool holding = false, pendingRelease = false;
};

TEST_F(FixtureStage, PlaysFromTheStartPageToTheSuccessPage) {
  GmaeAtribute::isNormal = true;
  open();
  EXPECT_TRUE(t.obj("/Canvas/StartPage").activeSelf());
  EXPECT_FALSE(t.obj("/GuideLine").activeSelf());
  tap();
  frames(5);
  EXPECT_FALSE(runner().start) << "the start page holds the first tap";

  click("/Canvas/StartPage/StartButton");
  frame();
  EXPECT_FALSE(t.obj("/Canvas/StartPage").activeSelf());
  tap();
  MainLine& r = runner();
  ASSERT_TRUE(r.start);

  // Waits for any result, so a failed run ends the loop early too and the next check shows which
  // result it was.
  ASSERT_TRUE(driveUntil([] { return ShowPageManager::lastResult != "running"; }))
      << "runner at " << r.object().position().x << ", " << r.object().position().z;
  EXPECT_EQ(ShowPageManager::lastResult, "success");
  EXPECT_EQ(GmaeAtribute::stars, 2);
  EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
  EXPECT_EQ(r.MainLineSpeed, 14);
  EXPECT_TRUE(r.commonClick);
  EXPECT_TRUE(r.win);
  EXPECT_FALSE(t.obj("/Camera").get<Follow>()->enabled());
  // Differs in x from the (-5, 6, -6) that checkpoint 2 gives in the fail test, so an unswitched
  // camera would be noticed.
  EXPECT_EQ(Follow::instance->Vector, bc::Vec3(-4, 6, -6)) << "the camera switch moved the offset";
  EXPECT_FALSE(r.StartAudio->isPlaying());
  EXPECT_EQ(t.obj("/Canvas/StarCount").get<bc::Text>()->text, "获得星数：2");
  bc::Object* sign = r.MainBody->find("HintSign");
  ASSERT_NE(sign, nullptr) << "the hint sign rode on the car body";
  EXPECT_FALSE(sign->activeSelf()) << "and was put away after its time";

  ASSERT_TRUE(framesUntil([&] { return r.over; }, 60)) << "the success page stops the runner";
  nlohmann::json report;
  addRunReport(report);
  // Both stars were collected above, yet the report still counts 2.
  EXPECT_EQ(report["stars_in_scene"], 2);
  EXPECT_NEAR(report["clip_length"].get<double>(), r.StartAudio->clipLength(), 1e-6);
}

enum class Again { Revive, Restart };

TEST_F(FixtureStage, FailPastCheckpointTwoStartsAgainThereWithNoStars) {
  for (Again again : {Again::Revive, Again::Restart}) {
    SCOPED_TRACE(again == Again::Revive ? "revive" : "restart");
    resetSharedState();
    GmaeAtribute::isNormal = true;
    // The value is in milliseconds and makes up 0.3 of the 3.3 s cue checked below.
    t.prefs.setInt("GameTimeSpan", 300);
    t.prefs.setInt("MainFuhuo", 1);
    open();
    click("/Canvas/StartPage/StartButton");
    frame();
    tap();
    // Stops between checkpoint 2 at x = 10 and the slide turn at x = 15, so drive() has not
    // pressed for the slide and the next tap is a plain turn.
    ASSERT_TRUE(driveUntil([&] { return runner().object().position().x >= 11.5f; }));
    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
    EXPECT_EQ(GmaeAtribute::stars, 2);
    tap();  // off the side of the track
    ASSERT_TRUE(framesUntil([] { return ShowPageManager::lastResult == "fail"; }, 180));

    click(again == Again::Revive ? "/Canvas/Result/FailButtons/Continue"
                                 : "/Canvas/Result/FailButtons/Restart");
    frame();
    // Fetched only after the click and its frame, so that `r` is the runner of the new attempt.
    MainLine& r = runner();
    EXPECT_EQ(GmaeAtribute::stars, 0);
    EXPECT_EQ(t.obj("/Canvas/StarCount").get<bc::Text>()->text, "获得星数：0");
    EXPECT_EQ(GmaeAtribute::currentStageCheckPoint, 2);
    EXPECT_NEAR(glm::distance(r.object().position(), bc::Vec3(10, 0.25f, 20)), 0, 0.02);
    EXPECT_NEAR(headingOf(r.object()), 90, 1e-3) << "checkpoint 2 faces its second heading";
    EXPECT_NEAR(r.StartAudio->time(), 3.3, 1e-4) << "its music time plus the timing offset";
    EXPECT_FALSE(r.StartAudio->isPlaying());
    bc::Object& camera = t.obj("/Camera");
    EXPECT_NEAR(glm::distance(camera.position(), bc::Vec3(10, 0.25f, 20) + bc::Vec3(-5, 6, -6)), 0,
                0.05);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(camera.rotation(), bc::eulerToQuat({30, 30, 0}))), 1, 1e-5);
    EXPECT_EQ(Follow::smoothTime, 0.35f);
    EXPECT_FALSE(t.obj("/Barrier").activeSelf()) << "checkpoint 2 clears obj2 out of the way";
    EXPECT_TRUE(t.obj("/Gate").activeSelf());

    if (again == Again::Revive) {
      // The fallback of -1 tells a missing key from a heart count of 0.
      EXPECT_EQ(t.prefs.getInt("MainFuhuo", -1), 0) << "the revive spent the heart";
      EXPECT_FALSE(t.obj("/Canvas/StartPage").activeSelf()) << "a revive skips the start page";
      tap();
      EXPECT_TRUE(r.start);
      EXPECT_TRUE(r.StartAudio->isPlaying());
      frames(30);
      // Thirty frames at 10 units per second give 5 units, from x = 10 to about 15, which leaves a
      // margin over 14.
      EXPECT_GT(r.object().position().x, 14) << "it drives on from checkpoint 2";
      EXPECT_EQ(GmaeAtribute::stars, 0) << "the stars before the checkpoint are not there again";
    } else {
      EXPECT_EQ(t.prefs.getInt("MainFuhuo", -1), 1);
      EXPECT_TRUE(t.obj("/Canvas/StartPage").activeSelf());
    }
  }
}

}  // namespace
}  // namespace runtest
