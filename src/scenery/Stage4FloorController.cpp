/*
 * Any entry starts DoShow, which walks the two parallel lists and starts one linear move per
 * piece.
 */
#include "scenery/Stage4FloorController.h"

void Stage4FloorController::describe(bc::Fields<Stage4FloorController>& f) {
  f("FloorShowList", &Stage4FloorController::FloorShowList)(
      "targetVectorList", &Stage4FloorController::targetVectorList);
}

void Stage4FloorController::onTriggerEnter(const bc::Contact&) {
  startRoutine(DoShow());
}

bc::Routine Stage4FloorController::DoShow() {
  for (int i = 0; i < static_cast<int>(FloorShowList.size()); ++i) {
    const auto at = static_cast<size_t>(i);
    // With 5 pieces and 3 targets the routine ends at index 3, leaving pieces 3 and 4 where they
    // are.
    if (at >= targetVectorList.size()) co_return;
    if (bc::Object* floorObj = FloorShowList[at])
      tweens().move(*floorObj, targetVectorList[at], {.time = kTime, .ease = bc::Ease::Linear});
    co_await bc::waitSeconds(kInterval);
  }
}
