// MusicAniController: music notes rising from a car body, nothing else.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class MusicAniController : public bc::Behaviour {
 public:
  bc::Object* CarBody = nullptr;
  bc::Object* MusicImage1 = nullptr;
  bc::Object* MusicImage2 = nullptr;
  bc::Object* MusicImage3 = nullptr;
  bc::Object* MusicImage4 = nullptr;

  static void describe(bc::Fields<MusicAniController>& f);
  void onCreate() override;
};
