/*
 * The runner's entry starts one linear rise of MountainsObj over runTime.
 */
#include "scenery/Stage3MountainTrigger.h"

#include "scenery/SceneryRules.h"

void Stage3MountainTrigger::describe(bc::Fields<Stage3MountainTrigger>& f) {
  f.required("MountainsObj", &Stage3MountainTrigger::MountainsObj);
  f("runTime", &Stage3MountainTrigger::runTime)("targetHeight",
                                                &Stage3MountainTrigger::targetHeight);
}

void Stage3MountainTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  // targetHeight is an offset here: mountains at height -40 with 40 given end at 0, and a later
  // entry adds 40 more.
  tweens().move(*MountainsObj, scenery::offsetFrom(*MountainsObj, {0, targetHeight, 0}),
                {.time = runTime, .ease = bc::Ease::Linear});
}
