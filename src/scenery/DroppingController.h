// DroppingController: pieces drop in to height 5 one after another, 0.2 s apart.
// Anything that enters the volume starts a run over the list; each entry starts another.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class DroppingController : public bc::Behaviour {
 public:
  static constexpr float kHeight = 5;
  static constexpr float kTime = 0.4f;
  static constexpr double kInterval = 0.2;  // between one piece and the next

  std::vector<bc::Object*> DroppingShowList;

  static void describe(bc::Fields<DroppingController>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoShow();
};
