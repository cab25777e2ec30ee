// Stage4FloorController: floor pieces go to their own targets in turn, 0.2 s apart. Entry i of
// targetVectorList belongs to piece i; a piece without a target ends the sequence unmoved.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage4FloorController : public bc::Behaviour {
 public:
  static constexpr float kTime = 0.5f;
  static constexpr double kInterval = 0.2;  // between one floor and the next

  std::vector<bc::Object*> FloorShowList;
  std::vector<bc::Vec3> targetVectorList;  // world positions

  static void describe(bc::Fields<Stage4FloorController>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoShow();
};
