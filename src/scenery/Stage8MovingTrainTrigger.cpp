/*
 * Chains two tweens: the runner's entry moves AllTrain, and that tween's completion calls
 * OnAllComplete, which moves FontTrain.
 */
#include "scenery/Stage8MovingTrainTrigger.h"

void Stage8MovingTrainTrigger::describe(bc::Fields<Stage8MovingTrainTrigger>& f) {
  f.required("AllTrain", &Stage8MovingTrainTrigger::AllTrain);
  f.required("FontTrain", &Stage8MovingTrainTrigger::FontTrain);
}

void Stage8MovingTrainTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  tweens().move(
      *AllTrain, kAllTrainTo,
      {.time = kAllTrainTime, .ease = kAllTrainEase, .onComplete = [this, alive = life_.watch()] {
         // The callback holds a raw this, so the watch is tested first in case the trigger is gone
         // when the tween ends.
         if (!alive.expired()) OnAllComplete();
       }});
}

void Stage8MovingTrainTrigger::OnAllComplete() {
  tweens().move(*FontTrain, kFrontTo, {.time = kFrontTime, .ease = bc::Ease::Linear});
}
