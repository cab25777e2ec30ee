/*
 * An entry starts a routine that sends the listed objects off one by one, alternating direction by
 * index.
 */
#include "scenery/Stage2FishesManager.h"

#include "scenery/SceneryRules.h"

void Stage2FishesManager::describe(bc::Fields<Stage2FishesManager>& f) {
  f("FishesList", &Stage2FishesManager::FishesList);
}

void Stage2FishesManager::onTriggerEnter(const bc::Contact&) {
  startRoutine(DoFishes());
}

bc::Routine Stage2FishesManager::DoFishes() {
  for (int i = 0; i < static_cast<int>(FishesList.size()); ++i) {
    if (bc::Object* fishObj = FishesList[static_cast<size_t>(i)]) {
      // Index 0 goes to z + 50, index 1 to z - 50; empty slots count too.
      const float dz = i % 2 == 0 ? kSwim : -kSwim;
      tweens().move(*fishObj, scenery::offsetFrom(*fishObj, {0, 0, dz}),
                    {.time = kTime, .ease = bc::Ease::Linear});
    }
    co_await bc::waitSeconds(kInterval);
  }
}
