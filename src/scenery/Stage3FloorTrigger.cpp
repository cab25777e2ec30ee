/*
 * Runs a linear tween on floorObj once the contact passes the runner check; other colliders leave
 * the floor where it is.
 */
#include "scenery/Stage3FloorTrigger.h"

#include "scenery/SceneryRules.h"

void Stage3FloorTrigger::describe(bc::Fields<Stage3FloorTrigger>& f) {
  f.required("floorObj", &Stage3FloorTrigger::floorObj);
}

void Stage3FloorTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(*floorObj, scenery::atHeight(*floorObj, kHeight),
                {.time = kTime, .ease = bc::Ease::Linear});
}
