// Stage6ObjHMoveManager: up to three pieces move to their own places in one shared time.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage6ObjHMoveManager : public bc::Behaviour {
 public:
  bc::Object* Move1Obj = nullptr;  // each optional
  bc::Object* Move2Obj = nullptr;
  bc::Object* Move3Obj = nullptr;
  bc::Vec3 Target1Vector{0};  // world positions
  bc::Vec3 Target2Vector{0};
  bc::Vec3 Target3Vector{0};
  float overTime = 0;  // seconds, for all three

  static void describe(bc::Fields<Stage6ObjHMoveManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
