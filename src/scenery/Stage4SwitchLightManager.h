// Stage4SwitchLightManager: a dark stretch swaps the car light for a scene light (IsLight set),
// or fades the scene light out over 1.5 s and gives the car light back (IsLight clear).
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class Stage4SwitchLightManager : public bc::Behaviour {
 public:
  bc::Object* DisObj = nullptr;
  bc::Light* MainLight = nullptr;
  bool IsLight = true;

  static void describe(bc::Fields<Stage4SwitchLightManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void LightOnUpdate(float value);
  void LightOnComplete();
};
