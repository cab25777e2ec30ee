// FogTransferManager: shifts the fog from one colour to another as the runner passes, thickening
// it slightly (density 0.005 to 0.0075). Colour and density are written on every second update;
// the end colour is set exactly when the ramp completes.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class FogTransferManager : public bc::Behaviour {
 public:
  bc::Color startColor{0, 0, 0, 1};
  bc::Color endColor{0, 0, 0, 1};
  float changeTime = 0;  // seconds

  static void describe(bc::Fields<FogTransferManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void LightOnUpdate(float t);
  void LightOnComplete();

 private:
  int updateTimes = 0;
};
