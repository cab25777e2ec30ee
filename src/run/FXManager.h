// FXManager: a trigger volume that spawns a visual effect at a fixed place as the runner passes,
// for example a burst on a beat. The copies are left to end themselves.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class FXManager : public bc::Behaviour {
 public:
  bc::Template EffectObj;
  bc::Vec3 positionVector{0};

  static void describe(bc::Fields<FXManager>& f) {
    f("EffectObj", &FXManager::EffectObj)("positionVector", &FXManager::positionVector);
  }

  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine StartClickEffect();
};
