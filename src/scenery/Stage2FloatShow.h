// Stage2FloatShow: a floating piece bobs 0.8 up in its parent's space and back, 2 s each way,
// for the whole life of the stage.
#pragma once

#include "platform/behaviour/behaviour.h"

class Stage2FloatShow : public bc::Behaviour {
 public:
  static constexpr bc::Vec3 kLoopTo{0, 0.8f, 0};  // local
  static constexpr float kLegTime = 2;

  void onCreate() override;
};
