// LightSwitchManager: turns a light (its object) to a new direction when the runner drives in.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class LightSwitchManager : public bc::Behaviour {
 public:
  bc::Light* MainLight = nullptr;
  float RunTime = 0;         // seconds
  bc::Vec3 TargetVector{0};  // Euler degrees

  static void describe(bc::Fields<LightSwitchManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
