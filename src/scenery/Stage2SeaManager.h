// Stage2SeaManager: the sea drifts to local (-130, 0, 0) and back, 110 s each way, endlessly.
#pragma once

#include "platform/behaviour/behaviour.h"

class Stage2SeaManager : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kLoopTo{-130, 0, 0};  // local
  static constexpr float kLegTime = 110;

  void onCreate() override;
};
