/*
 * The runner's entry starts one linear move of IceObject, whose target depends on addFlg.
 */
#include "scenery/Stage2IceFloatManager.h"

#include "scenery/SceneryRules.h"

void Stage2IceFloatManager::describe(bc::Fields<Stage2IceFloatManager>& f) {
  f.required("IceObject", &Stage2IceFloatManager::IceObject);
  f("overTime", &Stage2IceFloatManager::overTime)("addHeight", &Stage2IceFloatManager::addHeight)(
      "addFlg", &Stage2IceFloatManager::addFlg);
}

void Stage2IceFloatManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  // With the piece at height 2 and addHeight 5, addFlg set ends at 7 and addFlg clear ends at 5.
  const bc::Vec3 target = addFlg ? scenery::offsetFrom(*IceObject, {0, addHeight, 0})
                                 : scenery::atHeight(*IceObject, addHeight);
  tweens().move(*IceObject, target, {.time = overTime, .ease = bc::Ease::Linear});
}
