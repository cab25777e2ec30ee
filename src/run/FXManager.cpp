/*
 * Each MainCar entry starts a routine that places one copy, then waits a frame.
 */
#include "run/FXManager.h"

void FXManager::onTriggerEnter(const bc::Contact& c) {
  if (c.tag == "MainCar") startRoutine(StartClickEffect());
}

bc::Routine FXManager::StartClickEffect() {
  if (EffectObj) instantiate(*EffectObj.root).setPosition(positionVector);
  co_await bc::nextFrame();
}
