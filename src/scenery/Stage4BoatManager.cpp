/*
 * The runner's entry starts one linear move with target and time from the scene fields; the target
 * is absolute, so the boat's starting place only changes its speed.
 */
#include "scenery/Stage4BoatManager.h"

#include "scenery/SceneryRules.h"

void Stage4BoatManager::describe(bc::Fields<Stage4BoatManager>& f) {
  f.required("BoatObj", &Stage4BoatManager::BoatObj);
  f("TargetLocationVector", &Stage4BoatManager::TargetLocationVector)("MoveTime",
                                                                      &Stage4BoatManager::MoveTime);
}

void Stage4BoatManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(*BoatObj, TargetLocationVector, {.time = MoveTime, .ease = bc::Ease::Linear});
}
