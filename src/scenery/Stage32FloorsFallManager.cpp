/*
 * The runner's entry starts a routine that lowers the listed plates one after another, keeping
 * their x and z.
 */
#include "scenery/Stage32FloorsFallManager.h"

#include "scenery/SceneryRules.h"

void Stage32FloorsFallManager::describe(bc::Fields<Stage32FloorsFallManager>& f) {
  f("floorList", &Stage32FloorsFallManager::floorList);
}

void Stage32FloorsFallManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  startRoutine(DoFloor());
}

bc::Routine Stage32FloorsFallManager::DoFloor() {
  for (int i = 0; i < static_cast<int>(floorList.size()); ++i) {
    if (bc::Object* floorObj = floorList[static_cast<size_t>(i)])
      tweens().move(*floorObj, scenery::atHeight(*floorObj, kHeight),
                    {.time = kTime, .ease = bc::Ease::Linear});
    // Shorter than the 1 s fall, so about five plates fall at once; an empty slot keeps its
    // interval.
    co_await bc::waitSeconds(kInterval);
  }
}
