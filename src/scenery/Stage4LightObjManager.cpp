/*
 * Flips two active flags when the runner enters; either field may be left empty and the other
 * still works.
 */
#include "scenery/Stage4LightObjManager.h"

#include "scenery/SceneryRules.h"

void Stage4LightObjManager::describe(bc::Fields<Stage4LightObjManager>& f) {
  f("lightObj", &Stage4LightObjManager::lightObj)("disPlayObj", &Stage4LightObjManager::disPlayObj);
}

void Stage4LightObjManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  if (lightObj) lightObj->setActive(true);
  if (disPlayObj) disPlayObj->setActive(false);
}
