// Stage3EndEnvirTrigger: at the end of the stage the main light dims from 1 to 0.2 over 18 s;
// then the fog goes off and the runner's car light comes on, whatever the player chose.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class Stage3EndEnvirTrigger : public bc::Behaviour {
 public:
  bc::Light* mainLight = nullptr;

  static void describe(bc::Fields<Stage3EndEnvirTrigger>& f);
  void onTriggerEnter(const bc::Contact& c) override;
  void startFog();
  void LightOnUpdate(float value);
  void LightOnComplete();
  // The fog controller's stepped rule on this script's own counter; nothing here starts it.
  void FogOnUpdate(float value);

 private:
  int updateTimes = 0;
};
