/*
 * Any contact starts the hat's short linear rotation; there is no runner check here.
 */
#include "scenery/Stage3SnowTrigger.h"

void Stage3SnowTrigger::describe(bc::Fields<Stage3SnowTrigger>& f) {
  f.required("SnowManObjHat", &Stage3SnowTrigger::SnowManObjHat);
}

void Stage3SnowTrigger::onTriggerEnter(const bc::Contact&) {
  tweens().rotate(*SnowManObjHat, kHatTurn, {.time = kTime, .ease = bc::Ease::Linear});
}
