// Stage4FianlFXManager: the stage's closing effect: a copy of EffectObj at positionVector, and the
// main light switched on in lightColor at intensity 1. Every entry adds another copy.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class Stage4FianlFXManager : public bc::Behaviour {
 public:
  bc::Template EffectObj;
  bc::Vec3 positionVector{0};
  bc::Light* MainLight = nullptr;
  bc::Color lightColor{1, 1, 1, 1};

  static void describe(bc::Fields<Stage4FianlFXManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine StartClickEffect();
};
