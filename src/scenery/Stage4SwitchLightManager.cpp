/*
 * IsLight picks one of two paths on the runner's entry: everything switched at once, or a value
 * tween whose callbacks dim the main light and then finish the change.
 */
#include "scenery/Stage4SwitchLightManager.h"

#include "run/MainLine.h"
#include "scenery/SceneryRules.h"

namespace {

// Does nothing when there is no MainLine instance or it has no light object.
void setCarLight(bool on) {
  if (MainLine::instance && MainLine::instance->lightObj)
    MainLine::instance->lightObj->setActive(on);
}

}  // namespace

void Stage4SwitchLightManager::describe(bc::Fields<Stage4SwitchLightManager>& f) {
  f.required("DisObj", &Stage4SwitchLightManager::DisObj);
  f.required("MainLight", &Stage4SwitchLightManager::MainLight);
  f("IsLight", &Stage4SwitchLightManager::IsLight);
}

void Stage4SwitchLightManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  if (IsLight) {
    setCarLight(false);
    DisObj->setActive(false);
    host().look().fog = true;
    MainLight->object().setActive(true);
    return;
  }
  DisObj->setActive(false);
  host().look().fog = false;
  tweens().value(object(), 1, 0,
                 {.time = 1.5f,
                  .onUpdate = [this](float v) { LightOnUpdate(v); },
                  .onComplete = [this] { LightOnComplete(); }});
}

void Stage4SwitchLightManager::LightOnUpdate(float value) {
  MainLight->intensity = value;
}

// Runs only after the fade, so the car light is switched on just as the scene light's object goes
// off.
void Stage4SwitchLightManager::LightOnComplete() {
  MainLight->object().setActive(false);
  setCarLight(true);
}
