/*
 * The runner's entry starts DoFloor, which turns the listed plates to one shared rotation, one
 * after another.
 */
#include "scenery/Stage8RotationFloorManager.h"

#include "scenery/SceneryRules.h"

void Stage8RotationFloorManager::describe(bc::Fields<Stage8RotationFloorManager>& f) {
  f("MovingFloorList", &Stage8RotationFloorManager::MovingFloorList);
}

void Stage8RotationFloorManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  startRoutine(DoFloor());
}

bc::Routine Stage8RotationFloorManager::DoFloor() {
  for (int i = 0; i < static_cast<int>(MovingFloorList.size()); ++i) {
    if (bc::Object* floorObj = MovingFloorList[static_cast<size_t>(i)])
      tweens().rotate(*floorObj, target, {.time = kTime, .ease = kEase});
    // A turn takes 0.2 s, so a plate has settled 0.3 s before the next one starts; null entries
    // wait as well.
    co_await bc::waitSeconds(kInterval);
  }
}
