// DoorKeyController: a key on the track. Whatever enters it collects it (the key's object hides,
// so it acts once per load) and the door slides to world z = 150.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class DoorKeyController : public bc::Behaviour {
 public:
  static constexpr float kOpenZ = 150;  // world z the door slides to
  static constexpr float kTime = 2;
  static constexpr bc::Ease kEase = bc::Ease::OutExpo;

  bc::Object* Door = nullptr;

  static void describe(bc::Fields<DoorKeyController>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
