/*
 * The runner's entry starts a 0 to 1 tween over changeTime; LightOnUpdate turns its progress into
 * fog colour and density.
 */
#include "scenery/FogTransferManager.h"

#include <algorithm>

#include "scenery/SceneryRules.h"

void FogTransferManager::describe(bc::Fields<FogTransferManager>& f) {
  f("startColor", &FogTransferManager::startColor)("endColor", &FogTransferManager::endColor)(
      "changeTime", &FogTransferManager::changeTime);
}

void FogTransferManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().value(object(), 0, 1,
                 {.time = changeTime,
                  .onUpdate = [this](float t) { LightOnUpdate(t); },
                  .onComplete = [this] { LightOnComplete(); }});
}

void FogTransferManager::LightOnUpdate(float t) {
  ++updateTimes;
  if (updateTimes % 2 != 0) return;
  t = std::clamp(t, 0.0f, 1.0f);
  bc::SceneLook& look = host().look();
  look.fogColor = startColor + (endColor - startColor) * t;
  // Halfway, t = 0.5 gives 0.5 / 400 + 0.005 = 0.00625.
  look.fogDensity = t / 400 + 0.005f;
}

void FogTransferManager::LightOnComplete() {
  // The last update may fall on an odd count and be skipped, so the end colour is written here.
  host().look().fogColor = endColor;
}
