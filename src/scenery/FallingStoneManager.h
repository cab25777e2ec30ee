// FallingStoneManager: lets up to three stones fall: their bodies' gravity is switched on.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class FallingStoneManager : public bc::Behaviour {
 public:
  bc::Object* obj1 = nullptr;  // each optional, each with a physics body
  bc::Object* obj2 = nullptr;
  bc::Object* obj3 = nullptr;

  static void describe(bc::Fields<FallingStoneManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
