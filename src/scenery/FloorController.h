// FloorController: floor tiles settle to height 0.28 one after another, 1.5 s apart.
// Anything that enters the volume starts a run over the list; each entry starts another.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class FloorController : public bc::Behaviour {
 public:
  static constexpr float kHeight = 0.28f;
  static constexpr float kTime = 0.7f;
  static constexpr double kInterval = 1.5;  // between one floor and the next

  std::vector<bc::Object*> MovingFloorList;

  static void describe(bc::Fields<FloorController>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoFloor();
};
