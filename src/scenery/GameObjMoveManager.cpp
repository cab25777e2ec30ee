/*
 * Only the runner's entry acts: it starts a linear tween of MoveObj to TargetVector over overTime,
 * and each further entry starts another.
 */
#include "scenery/GameObjMoveManager.h"

#include "scenery/SceneryRules.h"

void GameObjMoveManager::describe(bc::Fields<GameObjMoveManager>& f) {
  f("MoveObj", &GameObjMoveManager::MoveObj)("TargetVector", &GameObjMoveManager::TargetVector)(
      "overTime", &GameObjMoveManager::overTime);
}

void GameObjMoveManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  if (MoveObj) tweens().move(*MoveObj, TargetVector, {.time = overTime, .ease = bc::Ease::Linear});
}
