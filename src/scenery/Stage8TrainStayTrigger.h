// Stage8TrainStayTrigger: rolls the train to its stop in 0.7 seconds.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class Stage8TrainStayTrigger : public bc::Behaviour {
 public:
  static constexpr float kTime = 0.7f;
  static constexpr bc::Ease kEase = bc::Ease::InOutQuad;

  bc::Object* TrainObj = nullptr;
  bc::Vec3 TargetVector{0};  // world position

  static void describe(bc::Fields<Stage8TrainStayTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
