#include "run/NewHintManager.h"

#include "core/GmaeAtribute.h"
#include "run/MainLine.h"

void NewHintManager::onCreate() {
  if (!GmaeAtribute::isNormal) object().setActive(false);
}

void NewHintManager::onTriggerEnter(const bc::Contact& c) {
  MainLine* runner = MainLine::instance;
  if (c.tag != "MainCar" || !HintOjb || !runner) return;
  // The sign rides with the bobbing body; a car without one carries it on the runner.
  bc::Object* holder = runner->MainBody ? runner->MainBody : &runner->object();
  effect = &instantiate(*HintOjb.root, holder);
  effect->setLocalScale(bc::Vec3(0));
  effect->setLocalPosition(PositionVector);
  effect->setLocalEuler(RoationVector);
  runner->controlFlg = false;
  tweens().value(*effect, 0, 1, {.time = 0.16f, .onUpdate = [this](float v) { SizeOnUpdate(v); }});
  startRoutine(ShowTimeRoutine(effect));
}

// Hides the sign it was started for: a second entry within ShowTime has its own sign and its
// own routine, so neither sign is left showing.
bc::Routine NewHintManager::ShowTimeRoutine(bc::Object* sign) {
  co_await bc::waitSeconds(ShowTime);
  if (MainLine::instance) MainLine::instance->controlFlg = true;
  if (sign && !sign->destroyed()) sign->setActive(false);
}

void NewHintManager::SizeOnUpdate(float v) {
  if (effect) effect->setLocalScale({1.12f * v, v, v});
}
