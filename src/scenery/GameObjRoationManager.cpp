/*
 * A collider with the runner's tag starts one eased turn of the piece; others are ignored.
 */
#include "scenery/GameObjRoationManager.h"

#include "scenery/SceneryRules.h"

void GameObjRoationManager::describe(bc::Fields<GameObjRoationManager>& f) {
  f.required("RoationObj", &GameObjRoationManager::RoationObj);
  f("RunTime", &GameObjRoationManager::RunTime)("TargetVector",
                                                &GameObjRoationManager::TargetVector);
}

void GameObjRoationManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  // The target is an absolute rotation, so another entry aims at the same angles again.
  tweens().rotate(*RoationObj, TargetVector, {.time = RunTime, .ease = kEase});
}
