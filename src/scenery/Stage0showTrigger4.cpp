/*
 * The runner's entry shows the pieces and starts two equal moves, and the completion of the second
 * swaps the road objects.
 */
#include "scenery/Stage0showTrigger4.h"

void Stage0showTrigger4::describe(bc::Fields<Stage0showTrigger4>& f) {
  using M = Stage0showTrigger4;
  f.required("SnowObj", &M::SnowObj);
  f.required("DisObj", &M::DisObj);
  f.required("LObj", &M::LObj);
  f.required("RObj", &M::RObj);
  f.required("baseObj", &M::baseObj);
}

void Stage0showTrigger4::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  SnowObj->setActive(true);
  LObj->setActive(true);
  RObj->setActive(true);
  tweens().move(*LObj, {0, 0, 0}, {.time = kCloseTime, .ease = bc::Ease::Linear});
  // Both moves take the same time, so one handler serves for the pair.
  tweens().move(
      *RObj, {0, 0, 0},
      {.time = kCloseTime, .ease = bc::Ease::Linear, .onComplete = [this, alive = life_.watch()] {
         // The tween runs on RObj, so this script may be gone; check before touching any member.
         if (!alive.expired()) OnMoveComplete();
       }});
}

void Stage0showTrigger4::OnMoveComplete() {
  DisObj->setActive(false);
  baseObj->setActive(true);
}
