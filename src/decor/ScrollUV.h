// ScrollUV: scrolls the main texture of the object's own renderer with the application's clock.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class ScrollUV : public bc::Behaviour {
 public:
  float scrollSpeed_X = 0.5f;  // texture offset units per second
  float scrollSpeed_Y = 0.5f;

  static void describe(bc::Fields<ScrollUV>& f);
  void onCreate() override;
  void onUpdate() override;

 private:
  bc::MeshRenderer* renderer_ = nullptr;
};
