// Stage3TreeTrigger: pops a tree up by 3 units; anything that enters sets it off, every time.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3TreeTrigger : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kRise{0, 3, 0};
  static constexpr float kTime = 0.2f;

  bc::Object* treeObj = nullptr;

  static void describe(bc::Fields<Stage3TreeTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
