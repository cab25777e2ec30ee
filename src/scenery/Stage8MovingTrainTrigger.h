// Stage8MovingTrainTrigger: the whole train rolls in over 5.5 s; then its front part moves on by
// itself for 1.4 s.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/math/easing.h"
#include "platform/scene/fields.h"
#include "scenery/SceneryRules.h"

class Stage8MovingTrainTrigger : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kAllTrainTo{0, 0, -30.5f};  // world place
  static constexpr float kAllTrainTime = 5.5f;
  static constexpr bc::Ease kAllTrainEase = bc::Ease::InOutQuad;
  // The front car moves on once the whole train has arrived.
  static constexpr bc::Vec3 kFrontTo{0, 0, 5.5f};
  static constexpr float kFrontTime = 1.4f;

  bc::Object* AllTrain = nullptr;
  bc::Object* FontTrain = nullptr;

  static void describe(bc::Fields<Stage8MovingTrainTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void OnAllComplete();

 private:
  scenery::Lifeline life_;
};
