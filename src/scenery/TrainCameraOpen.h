// TrainCameraOpen: turns the stage camera to (45, 0, 0) over 3 s, once: the volume hides itself
// on the first entry of any collider.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class TrainCameraOpen : public bc::Behaviour {
 public:
  bc::Object* CammeraObj = nullptr;

  static void describe(bc::Fields<TrainCameraOpen>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
