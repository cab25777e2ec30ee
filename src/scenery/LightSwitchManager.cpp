/*
 * The runner's entry eases the object that carries MainLight to TargetVector over RunTime; the
 * tween is given that object, not the light component.
 */
#include "scenery/LightSwitchManager.h"

#include "scenery/SceneryRules.h"

void LightSwitchManager::describe(bc::Fields<LightSwitchManager>& f) {
  f.required("MainLight", &LightSwitchManager::MainLight);
  f("RunTime", &LightSwitchManager::RunTime)("TargetVector", &LightSwitchManager::TargetVector);
}

void LightSwitchManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().rotate(MainLight->object(), TargetVector,
                  {.time = RunTime, .ease = bc::Ease::InOutQuad});
}
