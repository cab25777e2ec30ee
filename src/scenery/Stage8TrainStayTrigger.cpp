/*
 * The runner's entry eases the train from wherever it stands to TargetVector, gently at both ends;
 * other colliders do nothing.
 */
#include "scenery/Stage8TrainStayTrigger.h"

#include "scenery/SceneryRules.h"

void Stage8TrainStayTrigger::describe(bc::Fields<Stage8TrainStayTrigger>& f) {
  f.required("TrainObj", &Stage8TrainStayTrigger::TrainObj);
  f("TargetVector", &Stage8TrainStayTrigger::TargetVector);
}

void Stage8TrainStayTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(*TrainObj, TargetVector, {.time = kTime, .ease = kEase});
}
