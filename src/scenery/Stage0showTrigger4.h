// Stage0showTrigger4: the snowy road. Its two halves appear and close onto the world origin in
// 0.5 s; when the right half arrives the broken road (DisObj) is swapped for the solid base.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "scenery/SceneryRules.h"

class Stage0showTrigger4 : public bc::Behaviour {
 public:
  static constexpr float kCloseTime = 0.5f;  // LObj and RObj meet at the world origin

  bc::Object* SnowObj = nullptr;
  bc::Object* DisObj = nullptr;
  bc::Object* LObj = nullptr;
  bc::Object* RObj = nullptr;
  bc::Object* baseObj = nullptr;

  static void describe(bc::Fields<Stage0showTrigger4>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void OnMoveComplete();

 private:
  scenery::Lifeline life_;
};
