// Stage0ShowTrigger: stands a tilted piece upright (world rotation 0, 0, 0) as the runner passes.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"

class Stage0ShowTrigger : public bc::Behaviour {
 public:
  static constexpr float kTurnTime = 2.5f;
  static constexpr bc::Ease kTurnEase = bc::Ease::InOutQuad;

  bc::Object* ShowObj = nullptr;

  static void describe(bc::Fields<Stage0ShowTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
