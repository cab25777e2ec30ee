// Stage2IceFloatManager: raises an ice piece by addHeight, or (addFlg clear) sends it to that
// height.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage2IceFloatManager : public bc::Behaviour {
 public:
  bc::Object* IceObject = nullptr;
  float overTime = 0;   // seconds
  float addHeight = 0;  // world units
  bool addFlg = true;

  static void describe(bc::Fields<Stage2IceFloatManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
