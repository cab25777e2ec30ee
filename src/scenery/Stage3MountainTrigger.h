// Stage3MountainTrigger: raises the mountains by targetHeight from where they stand.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3MountainTrigger : public bc::Behaviour {
 public:
  bc::Object* MountainsObj = nullptr;
  float runTime = 0;       // seconds
  float targetHeight = 0;  // world units, added to the current height

  static void describe(bc::Fields<Stage3MountainTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
