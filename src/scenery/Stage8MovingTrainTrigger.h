// Stage8MovingTrainTrigger: the whole train rolls in over 5.5 s; then its front part moves on by
// itself for 1.4 s.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "scenery/SceneryRules.h"

class Stage8MovingTrainTrigger : public bc::Behaviour {
 public:
  bc::Object* AllTrain = nullptr;
  bc::Object* FontTrain = nullptr;

  static void describe(bc::Fields<Stage8MovingTrainTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void OnAllComplete();

 private:
  scenery::Lifeline life_;
};
