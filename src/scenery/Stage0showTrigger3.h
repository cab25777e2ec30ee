// Stage0showTrigger3: pieces glide to their places and turn to their angles, one piece per frame.
// Entry i of ObjTargetList and ObjTargetRoateList belongs to piece i; a piece missing either
// ends the sequence unmoved. The move takes 12 s, the turn 8 s.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage0showTrigger3 : public bc::Behaviour {
 public:
  static constexpr float kMoveTime = 12;
  static constexpr float kTurnTime = 8;

  std::vector<bc::Object*> ObjList;
  std::vector<bc::Vec3> ObjTargetList;       // world positions
  std::vector<bc::Vec3> ObjTargetRoateList;  // Euler degrees

  static void describe(bc::Fields<Stage0showTrigger3>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoShow();
};
