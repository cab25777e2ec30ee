// Stage2FishesManager: fish dart 50 units along z in turn, even ones forward, odd ones back,
// 2 s apart. Anything that enters starts a run; a second run moves each fish on from where it is.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage2FishesManager : public bc::Behaviour {
 public:
  static constexpr float kSwim = 50;  // along z, odd fishes the other way
  static constexpr float kTime = 3;
  static constexpr double kInterval = 2;  // between one fish and the next

  std::vector<bc::Object*> FishesList;

  static void describe(bc::Fields<Stage2FishesManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoFishes();
};
