// Stage3FloorTrigger: lifts a floor to height 14 in two seconds.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3FloorTrigger : public bc::Behaviour {
 public:
  bc::Object* floorObj = nullptr;

  static void describe(bc::Fields<Stage3FloorTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
