#include "run/FXManager.h"

#include "core/SavedData.h"

void FXManager::onTriggerEnter(const bc::Contact& c) {
  if (c.tag == "MainCar") startRoutine(StartClickEffect());
}

bc::Routine FXManager::StartClickEffect() {
  // Bursts are flashes: the "减少动态效果" setting leaves them out.
  if (EffectObj && !reduceMotion(services().prefs))
    instantiate(*EffectObj.root).setPosition(positionVector);
  co_await bc::nextFrame();
}
