/*
 * The runner's entry starts three moves at once, each with its own step and duration.
 */
#include "scenery/Stage2MovingFloorM1.h"

#include "scenery/SceneryRules.h"

void Stage2MovingFloorM1::describe(bc::Fields<Stage2MovingFloorM1>& f) {
  f.required("obj1", &Stage2MovingFloorM1::obj1);
  f.required("obj2", &Stage2MovingFloorM1::obj2);
  f.required("fishesObj", &Stage2MovingFloorM1::fishesObj);
}

void Stage2MovingFloorM1::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  using scenery::offsetFrom;
  // Steps count from the position at entry, so they add up: obj1 resting at x = 10 goes to 17, and
  // on a later entry to 24.
  tweens().move(*obj1, offsetFrom(*obj1, kObj1Step), {.time = kObj1Time, .ease = bc::Ease::Linear});
  tweens().move(*obj2, offsetFrom(*obj2, kObj2Step), {.time = kObj2Time, .ease = bc::Ease::Linear});
  tweens().move(*fishesObj, offsetFrom(*fishesObj, kFishesStep),
                {.time = kFishesTime, .ease = bc::Ease::Linear});
}
