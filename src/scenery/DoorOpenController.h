// DoorOpenController: turns the stage camera to (60, 25, 0) over 5 s, once: the volume hides
// itself on the first entry of any collider.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class DoorOpenController : public bc::Behaviour {
 public:
  bc::Object* CammeraObj = nullptr;

  static void describe(bc::Fields<DoorOpenController>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
