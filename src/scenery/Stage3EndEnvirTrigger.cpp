/*
 * The runner's entry starts one value tween that feeds LightOnUpdate; at its end LightOnComplete
 * switches the fog and the car light.
 */
#include "scenery/Stage3EndEnvirTrigger.h"

#include "run/MainLine.h"
#include "scenery/SceneryRules.h"

void Stage3EndEnvirTrigger::describe(bc::Fields<Stage3EndEnvirTrigger>& f) {
  f.required("mainLight", &Stage3EndEnvirTrigger::mainLight);
}

void Stage3EndEnvirTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  startFog();
}

void Stage3EndEnvirTrigger::startFog() {
  // The values go straight into the light's intensity, whatever it was before, so the dimming
  // begins at 1.
  tweens().value(object(), 1, 0.2f,
                 {.time = 18,
                  .onUpdate = [this](float v) { LightOnUpdate(v); },
                  .onComplete = [this] { LightOnComplete(); }});
}

void Stage3EndEnvirTrigger::LightOnUpdate(float value) {
  mainLight->intensity = value;
}

void Stage3EndEnvirTrigger::LightOnComplete() {
  host().look().fog = false;
  // A stage without a runner (or a car without lights) has no car light to show.
  if (MainLine::instance && MainLine::instance->lightObj)
    MainLine::instance->lightObj->setActive(true);
}

void Stage3EndEnvirTrigger::FogOnUpdate(float value) {
  ++updateTimes;
  // The counter goes up before the test, so calls 1 to 19 write nothing and call 20 is the first
  // to set the density.
  if (updateTimes % 20 == 0) host().look().fogDensity = value;
}
