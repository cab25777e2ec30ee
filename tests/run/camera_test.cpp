// The follow camera's spring and the camera switch volumes.
#include "platform/math/easing.h"
#include "run/CameraSwitch1.h"
#include "run_test_support.h"

namespace runtest {
namespace {

using Camera = RunTest;

TEST_F(Camera, SpringStartsAtRestAndTrailsByTheSmoothingDistance) {
  // A critically damped spring chasing a target at constant speed v trails it by v * smoothTime.
  for (float smoothTime : {0.25f, 1.0f}) {
    SCOPED_TRACE(smoothTime);
    // Follow::smoothTime and Follow::instance are static, so values from the previous round would
    // carry over without a reset.
    resetSharedState();
    load(runnerScene({{"checktPoint0SmoothTime", smoothTime}}));
    EXPECT_EQ(Follow::smoothTime, smoothTime);
    MainLine& r = runner();
    bc::Object& camera = t.obj("/Camera");
    const bc::Vec3 offset = Follow::instance->Vector;
    EXPECT_EQ(offset, bc::Vec3(0, 4, -6));
    frames(10);
    EXPECT_NEAR(glm::distance(camera.position(), r.CarObjTemp->position() + offset), 0, 0.02)
        << "at rest behind the car";

    startRun();
    // Four seconds at 60 frames a second, which is four smoothing times in the slower case, so
    // that the lag has settled before it is measured.
    frames(4 * 60);
    const bc::Vec3 goal = r.CarObjTemp->position() + offset;
    // The car runs along z at 10 units a second, so the lag is 2.5 for a smoothing time of 0.25
    // and 10 for 1.0, with 5 % tolerance. Nothing moves along x, so no lag is allowed there.
    EXPECT_NEAR(goal.z - camera.position().z, 10 * smoothTime, 0.05 * 10 * smoothTime);
    EXPECT_NEAR(camera.position().x, goal.x, 1e-3);
  }
}

struct SwitchCase {
  // Selects the ease of the turn: 0 is linear, 1 InOutQuad and 2 OutExpo, as the case table pairs
  // them.
  int changeType;
  float quarterAngle;  // heading of the camera a quarter of the way through the 1 s turn
  bool locationFlg;
};

TEST_F(Camera, SwitchVolumeTurnsTheCameraWithItsEaseAndMayMoveTheOffset) {
  // A quarter of the way through the 80 degree turn the eases are far apart: 20 degrees for
  // linear, 10 for InOutQuad and about 65.9 for OutExpo. The 0.5 degree tolerance therefore tells
  // them apart.
  const SwitchCase cases[] = {
      {0, 80 * 0.25f, false},
      {1, 80 * bc::ease(bc::Ease::InOutQuad, 0.25f), true},
      {2, 80 * bc::ease(bc::Ease::OutExpo, 0.25f), false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.changeType);
    resetSharedState();
    load(withObjects(runnerScene(), {volume("Switch", {0, 0.5f, 500},
                                            {{"class", "CameraSwitch1"},
                                             {"CameraObj", "/Camera"},
                                             {"changeType", c.changeType},
                                             {"positionVector", {0, 80, 0}},
                                             {"locationFlg", c.locationFlg},
                                             {"LocationVector", {-5, 3, 0}},
                                             {"LocationSmoothTime", 0.2},
                                             {"RunTime", 1}})}));
    // The volume is loaded far away and then put on the runner, so the turn starts at a known
    // frame without a run.
    t.obj("/Switch").setPosition(runner().object().position());
    // 15 frames are 0.25 s of the 1 s turn.
    frames(15);
    EXPECT_NEAR(t.obj("/Camera").euler().y, c.quarterAngle, 0.5);
    EXPECT_EQ(Follow::smoothTime, c.locationFlg ? 0.2f : 0.5f);
    EXPECT_EQ(Follow::instance->Vector, c.locationFlg ? bc::Vec3(-5, 3, 0) : bc::Vec3(0, 4, -6));
    // 65 frames in all, past the 60 the turn takes, so the camera must rest on the full angle.
    frames(50);
    EXPECT_NEAR(t.obj("/Camera").euler().y, 80, 1e-3);
  }
}

}  // namespace
}  // namespace runtest
