/*
 * Two moves run in sequence: the runner's entry starts AllTrain, and the end of that move starts
 * FontTrain on its own.
 */
#include "scenery/Stage8MovingTrainTrigger.h"

void Stage8MovingTrainTrigger::describe(bc::Fields<Stage8MovingTrainTrigger>& f) {
  f.required("AllTrain", &Stage8MovingTrainTrigger::AllTrain);
  f.required("FontTrain", &Stage8MovingTrainTrigger::FontTrain);
}

void Stage8MovingTrainTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(
      *AllTrain, {0, 0, -30.5f},
      {.time = 5.5f, .ease = bc::Ease::InOutQuad, .onComplete = [this, alive = life_.watch()] {
         // The callback comes 5.5 s after the entry, so the watch is checked before this is used.
         if (!alive.expired()) OnAllComplete();
       }});
}

void Stage8MovingTrainTrigger::OnAllComplete() {
  tweens().move(*FontTrain, {0, 0, 5.5f}, {.time = 1.4f, .ease = bc::Ease::Linear});
}
