// Stage32FloorsFallManager: floor plates fall away to height -100 in turn, 0.2 s apart.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage32FloorsFallManager : public bc::Behaviour {
 public:
  static constexpr float kHeight = -100;
  static constexpr float kTime = 1;
  static constexpr double kInterval = 0.2;  // between one floor and the next

  std::vector<bc::Object*> floorList;

  static void describe(bc::Fields<Stage32FloorsFallManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoFloor();
};
