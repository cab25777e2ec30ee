#include "scenery/FloorController.h"

#include "scenery/SceneryRules.h"

void FloorController::describe(bc::Fields<FloorController>& f) {
  f("MovingFloorList", &FloorController::MovingFloorList);
}

void FloorController::onTriggerEnter(const bc::Contact&) {
  startRoutine(DoFloor());
}

bc::Routine FloorController::DoFloor() {
  // The list's size is read again at every step, as the sequence walks it.
  for (int i = 0; i < static_cast<int>(MovingFloorList.size()); ++i) {
    // An empty slot in the author's list keeps its interval and moves nothing.
    if (bc::Object* floorObj = MovingFloorList[static_cast<size_t>(i)])
      tweens().move(*floorObj, scenery::atHeight(*floorObj, kHeight),
                    {.time = kTime, .ease = bc::Ease::Linear});
    co_await bc::waitSeconds(kInterval);
  }
}
