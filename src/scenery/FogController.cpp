/*
 * Creation publishes this script in the shared slot, turns fog on and picks the ramp's start and
 * length by checkpoint; startFog then runs the tween that feeds FogOnUpdate.
 */
#include "scenery/FogController.h"

#include "core/GmaeAtribute.h"

FogController::~FogController() {
  // The slot outlives the scene; it must not keep pointing at a script that is gone.
  if (instance == this) instance = nullptr;
}

void FogController::onCreate() {
  instance = this;
  bc::SceneLook& look = host().look();
  look.fog = true;
  // startFogNum still holds its initial 0 here; the branches below set the ramp's start
  // afterwards.
  look.fogDensity = startFogNum;
  if (GmaeAtribute::currentStageCheckPoint != 0) {
    startFogNum = 0.015f;
    overTime = 30;
    startFog();
  } else {
    startFogNum = 0.0005f;
    overTime = 54;
  }
}

void FogController::onTriggerEnter(const bc::Contact&) {
  startFog();
}

void FogController::startFog() {
  tweens().value(object(), startFogNum, 0.03f,
                 {.time = overTime, .onUpdate = [this](float v) { FogOnUpdate(v); }});
}

void FogController::FogOnUpdate(float value) {
  ++updateTimes;
  if (updateTimes % 20 == 0) host().look().fogDensity = value;
}
