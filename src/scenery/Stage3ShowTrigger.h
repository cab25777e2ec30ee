// Stage3ShowTrigger: swaps the upper floor away, sinks the lower one to -300, and raises the
// pieces of MovingShowList to height 6 in turn, 2 s apart.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage3ShowTrigger : public bc::Behaviour {
 public:
  static constexpr float kDownHeight = -300;
  static constexpr float kDownTime = 2;
  static constexpr float kShowHeight = 6;
  static constexpr float kShowTime = 1.5f;
  static constexpr double kShowInterval = 2;  // between one piece and the next

  std::vector<bc::Object*> MovingShowList;
  bc::Object* DownFloor = nullptr;
  bc::Object* UpFloor = nullptr;

  static void describe(bc::Fields<Stage3ShowTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  bc::Routine DoShow();
};
