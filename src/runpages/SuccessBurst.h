// The burst behind the success page's stars: when its page shows it pops from small to full size
// and then turns slowly for as long as it shows.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"

class SuccessBurst : public bc::Behaviour {
 public:
  static constexpr float kStartScale = 0.3f;
  static constexpr float kPopSeconds = 0.6f;
  float degreesPerSecond = 20;  // scene-set

  static void describe(bc::Fields<SuccessBurst>& f);

  void onUpdate() override;

 private:
  bool popped_ = false;
};
