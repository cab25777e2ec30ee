/*
 * The runner's entry starts a single linear move to an absolute height, so entering again aims at
 * the same 14.
 */
#include "scenery/Stage3FloorTrigger.h"

#include "scenery/SceneryRules.h"

void Stage3FloorTrigger::describe(bc::Fields<Stage3FloorTrigger>& f) {
  f.required("floorObj", &Stage3FloorTrigger::floorObj);
}

void Stage3FloorTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(*floorObj, scenery::atHeight(*floorObj, 14), {.time = 2, .ease = bc::Ease::Linear});
}
