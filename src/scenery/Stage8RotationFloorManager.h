// Stage8RotationFloorManager: tilted floor plates turn level (world rotation 0, 0, 0) in turn,
// 0.5 s apart.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class Stage8RotationFloorManager : public bc::Behaviour {
 public:
  static constexpr float kTime = 0.2f;
  static constexpr bc::Ease kEase = bc::Ease::InOutQuad;
  static constexpr double kInterval = 0.5;  // between one floor and the next

  std::vector<bc::Object*> MovingFloorList;

  static void describe(bc::Fields<Stage8RotationFloorManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoFloor();

 private:
  bc::Vec3 target{0, 0, 0};  // Euler degrees
};
