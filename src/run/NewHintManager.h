// NewHintManager: a teaching hint of a stage's normal mode. When the runner enters the volume a
// sign pops up on the car body for ShowTime seconds, and while it shows taps do not turn the
// runner (hold mode still turns). In the special mode the volume removes itself.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class NewHintManager : public bc::Behaviour {
 public:
  bc::Template HintOjb;
  bc::Vec3 PositionVector{0};
  bc::Vec3 RoationVector{0};
  float ShowTime = 0;

  static void describe(bc::Fields<NewHintManager>& f) {
    f("HintOjb", &NewHintManager::HintOjb)("PositionVector", &NewHintManager::PositionVector)(
        "RoationVector", &NewHintManager::RoationVector)("ShowTime", &NewHintManager::ShowTime);
  }

  void onCreate() override;
  void onTriggerEnter(const bc::Contact& c) override;

  bc::Routine ShowTimeRoutine(bc::Object* sign);
  // The pop-up tween's update: the sign grows a little wider than tall.
  void SizeOnUpdate(float v);

  bc::Object* sign() const { return effect; }

 private:
  bc::Object* effect = nullptr;
};
