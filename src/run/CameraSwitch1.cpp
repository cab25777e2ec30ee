/*
 * Reacts to contacts tagged MainCar with a camera rotation tween and, separately, new follow
 * settings.
 */
#include "run/CameraSwitch1.h"

#include "run/Follow.h"

namespace {

bc::Ease easeOfChangeType(int changeType) {
  switch (changeType) {
    case 0:
      return bc::Ease::Linear;
    case 1:
      return bc::Ease::InOutQuad;
    default:
      return bc::Ease::OutExpo;
  }
}

}  // namespace

void CameraSwitch1::onTriggerEnter(const bc::Contact& c) {
  if (c.tag != "MainCar") return;
  if (CameraObj)
    tweens().rotate(*CameraObj, positionVector,
                    {.time = RunTime, .ease = easeOfChangeType(changeType)});
  if (locationFlg) {
    // The damping is static and is set even without a follow camera; the offset needs the
    // instance.
    Follow::smoothTime = LocationSmoothTime;
    if (Follow::instance) Follow::instance->Vector = LocationVector;
  }
}
