// Stage2MovingFloorM1: two floors and a school of fish slide off, each by its own fixed offset.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage2MovingFloorM1 : public bc::Behaviour {
 public:
  bc::Object* obj1 = nullptr;
  bc::Object* obj2 = nullptr;
  bc::Object* fishesObj = nullptr;

  static void describe(bc::Fields<Stage2MovingFloorM1>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
