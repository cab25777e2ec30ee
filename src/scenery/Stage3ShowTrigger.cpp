/*
 * One runner entry hides UpFloor, starts DownFloor sinking and launches DoShow, a routine that
 * spreads the raising of the listed pieces over time while the floor moves.
 */
#include "scenery/Stage3ShowTrigger.h"

#include "scenery/SceneryRules.h"

void Stage3ShowTrigger::describe(bc::Fields<Stage3ShowTrigger>& f) {
  f("MovingShowList", &Stage3ShowTrigger::MovingShowList);
  f.required("DownFloor", &Stage3ShowTrigger::DownFloor);
  f.required("UpFloor", &Stage3ShowTrigger::UpFloor);
}

void Stage3ShowTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  UpFloor->setActive(false);
  tweens().move(*DownFloor, scenery::atHeight(*DownFloor, kDownHeight),
                {.time = kDownTime, .ease = bc::Ease::Linear});
  startRoutine(DoShow());
}

bc::Routine Stage3ShowTrigger::DoShow() {
  for (int i = 0; i < static_cast<int>(MovingShowList.size()); ++i) {
    // A null entry raises nothing but still uses up its 2 s, so entry 2 starts 4 s in either way.
    if (bc::Object* showObj = MovingShowList[static_cast<size_t>(i)])
      tweens().move(*showObj, scenery::atHeight(*showObj, kShowHeight),
                    {.time = kShowTime, .ease = bc::Ease::Linear});
    co_await bc::waitSeconds(kShowInterval);
  }
}
