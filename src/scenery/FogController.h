// FogController: thickens the stage's fog over most of a minute.
//
// At creation the fog is switched on at density 0. A run that starts at the stage's beginning
// waits for something to enter the volume and then ramps from 0.0005; a run that starts past a
// checkpoint ramps from 0.015 over 30 s at once. Any collider's entry restarts the ramp. The
// density is written on every 20th update only, counted over all ramps of this script.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class FogController : public bc::Behaviour {
 public:
  static inline FogController* instance = nullptr;

  ~FogController() override;
  void onCreate() override;
  void onTriggerEnter(const bc::Contact& c) override;
  void startFog();
  void FogOnUpdate(float value);

 private:
  int updateTimes = 0;
  float startFogNum = 0;
  float overTime = 0;  // seconds
};
