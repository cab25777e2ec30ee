/*
 * An entry starts a routine that walks the list and starts one linear move per piece.
 */
#include "scenery/DroppingController.h"

#include "scenery/SceneryRules.h"

void DroppingController::describe(bc::Fields<DroppingController>& f) {
  f("DroppingShowList", &DroppingController::DroppingShowList);
}

void DroppingController::onTriggerEnter(const bc::Contact&) {
  startRoutine(DoShow());
}

bc::Routine DroppingController::DoShow() {
  for (int i = 0; i < static_cast<int>(DroppingShowList.size()); ++i) {
    if (bc::Object* showObj = DroppingShowList[static_cast<size_t>(i)])
      tweens().move(*showObj, scenery::atHeight(*showObj, kHeight),
                    {.time = kTime, .ease = bc::Ease::Linear});
    // Shorter than the 0.4 s move, so neighbours overlap; an empty slot still takes its 0.2 s.
    co_await bc::waitSeconds(kInterval);
  }
}
