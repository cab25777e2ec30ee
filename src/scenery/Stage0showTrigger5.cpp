/*
 * The runner's entry starts two independent linear moves to scene-set positions.
 */
#include "scenery/Stage0showTrigger5.h"

#include "scenery/SceneryRules.h"

void Stage0showTrigger5::describe(bc::Fields<Stage0showTrigger5>& f) {
  f.required("Obj1", &Stage0showTrigger5::Obj1);
  f.required("Obj2", &Stage0showTrigger5::Obj2);
  f("obj1TargetVecotr", &Stage0showTrigger5::obj1TargetVecotr)(
      "obj2TargetVecotr", &Stage0showTrigger5::obj2TargetVecotr);
}

void Stage0showTrigger5::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  // The time is fixed, so distance sets the speed: a piece 20 units away travels at 20 units per
  // second.
  tweens().move(*Obj1, obj1TargetVecotr, {.time = kMoveTime, .ease = bc::Ease::Linear});
  tweens().move(*Obj2, obj2TargetVecotr, {.time = kMoveTime, .ease = bc::Ease::Linear});
}
