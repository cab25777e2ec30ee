/*
 * Reacts to the runner by starting two linear slides that share one set of options, so both pieces
 * take the same RunTime.
 */
#include "scenery/Stage0showTrigger2.h"

#include "scenery/SceneryRules.h"

void Stage0showTrigger2::describe(bc::Fields<Stage0showTrigger2>& f) {
  f.required("ShowObjL", &Stage0showTrigger2::ShowObjL);
  f.required("ShowObjR", &Stage0showTrigger2::ShowObjR);
  f("RunTime", &Stage0showTrigger2::RunTime);
}

void Stage0showTrigger2::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  const bc::TweenOptions slide{.time = RunTime, .ease = bc::Ease::Linear};
  // The target's y is the piece's height at entry, so the slide stays level.
  tweens().move(*ShowObjL, {0, ShowObjL->position().y, 0}, slide);
  tweens().move(*ShowObjR, {0, ShowObjR->position().y, 0}, slide);
}
