/*
 * Starts one 0.3 s turn to a fixed angle, so entering again aims at the same pose.
 */
#include "scenery/Stage3SnowTrigger.h"

void Stage3SnowTrigger::describe(bc::Fields<Stage3SnowTrigger>& f) {
  f.required("SnowManObjHat", &Stage3SnowTrigger::SnowManObjHat);
}

void Stage3SnowTrigger::onTriggerEnter(const bc::Contact&) {
  tweens().rotate(*SnowManObjHat, {0, 0, 30}, {.time = 0.3f, .ease = bc::Ease::Linear});
}
