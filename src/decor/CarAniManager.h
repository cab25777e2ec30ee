// CarAniManager: a car that bobs on the spot with spinning wheels while music notes rise from it.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class CarAniManager : public bc::Behaviour {
 public:
  bc::Object* CarBody = nullptr;
  bc::Object* CarWheel1Obj = nullptr;
  bc::Object* CarWheel2Obj = nullptr;
  bc::Object* MusicImage1 = nullptr;
  bc::Object* MusicImage2 = nullptr;
  bc::Object* MusicImage3 = nullptr;
  bc::Object* MusicImage4 = nullptr;

  static void describe(bc::Fields<CarAniManager>& f);
  void onCreate() override;
  void onUpdate() override;
};
