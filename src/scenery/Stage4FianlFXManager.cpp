/*
 * The runner's entry starts a routine that places the effect copy, and sets up the main light
 * itself.
 */
#include "scenery/Stage4FianlFXManager.h"

#include "scenery/SceneryRules.h"

void Stage4FianlFXManager::describe(bc::Fields<Stage4FianlFXManager>& f) {
  f.required("EffectObj", &Stage4FianlFXManager::EffectObj);
  f("positionVector", &Stage4FianlFXManager::positionVector);
  f.required("MainLight", &Stage4FianlFXManager::MainLight);
  f("lightColor", &Stage4FianlFXManager::lightColor);
}

void Stage4FianlFXManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  startRoutine(StartClickEffect());
  MainLight->color = lightColor;
  MainLight->intensity = 1;
  // Colour and intensity are set before the light's object is switched on, so a hidden light first
  // shows with its final values.
  MainLight->object().setActive(true);
}

bc::Routine Stage4FianlFXManager::StartClickEffect() {
  bc::Object& effect = instantiate(*EffectObj.root, nullptr);
  effect.setLocalPosition(positionVector);
  co_await bc::nextFrame();
}
