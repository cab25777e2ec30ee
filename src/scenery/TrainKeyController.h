// TrainKeyController: a spinning key (70 degrees a second about its own up axis). Whatever enters
// it collects it once and the train slides to world z = 304.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class TrainKeyController : public bc::Behaviour {
 public:
  static constexpr float kOpenZ = 304;  // world z the train moves to
  static constexpr float kTime = 4;
  static constexpr bc::Ease kEase = bc::Ease::OutExpo;

  bc::Object* Train = nullptr;

  static void describe(bc::Fields<TrainKeyController>& f);
  void onUpdate() override;
  void onTriggerEnter(const bc::Contact& c) override;

 private:
  float rotateSpeed = 70;  // degrees per second
};
