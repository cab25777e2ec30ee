// CameraSwitch1: a trigger volume that turns the stage camera as the runner passes, and may give
// the follow camera a new offset and damping. It acts on every entry.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class CameraSwitch1 : public bc::Behaviour {
 public:
  bc::Object* CameraObj = nullptr;
  // Easing of the turn: 0 linear, 1 easeInOutQuad, anything else easeOutExpo.
  int changeType = 0;
  bc::Object* MainLineObj = nullptr;
  bc::Vec3 positionVector{0};
  bool locationFlg = false;
  bc::Vec3 LocationVector{0};
  float LocationSmoothTime = 0;
  float RunTime = 0;

  static void describe(bc::Fields<CameraSwitch1>& f) {
    f("CameraObj", &CameraSwitch1::CameraObj)("changeType", &CameraSwitch1::changeType)(
        "MainLineObj", &CameraSwitch1::MainLineObj)("positionVector",
                                                    &CameraSwitch1::positionVector)(
        "locationFlg", &CameraSwitch1::locationFlg)("LocationVector",
                                                    &CameraSwitch1::LocationVector)(
        "LocationSmoothTime", &CameraSwitch1::LocationSmoothTime)("RunTime",
                                                                  &CameraSwitch1::RunTime);
  }

  void onTriggerEnter(const bc::Contact& c) override;
};
