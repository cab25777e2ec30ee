/*
 * Each entry by the runner starts one eased turn to zero rotation, whatever the piece's tilt was.
 */
#include "scenery/Stage0ShowTrigger.h"

#include "scenery/SceneryRules.h"

void Stage0ShowTrigger::describe(bc::Fields<Stage0ShowTrigger>& f) {
  f.required("ShowObj", &Stage0ShowTrigger::ShowObj);
}

void Stage0ShowTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().rotate(*ShowObj, {0, 0, 0}, {.time = kTurnTime, .ease = kTurnEase});
}
