// ModifySkyAtRuntime: the sky's upper and middle colours drift through the hues (saturation and
// value 0.8), `speed` cycles a second counted from the scene's load.
//
// The sky controller is the one on this object, else the first in the scene, found at creation.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class ModifySkyAtRuntime : public bc::Behaviour {
 public:
  float speed = 0.15f;  // hue cycles per second

  static void describe(bc::Fields<ModifySkyAtRuntime>& f);
  void onCreate() override;
  void onUpdate() override;

 private:
  bc::SkyController* sky_ = nullptr;
};
