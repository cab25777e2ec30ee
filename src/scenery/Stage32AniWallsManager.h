// Stage32AniWallsManager: up to three walls move to their own heights, each in its own time.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Stage32AniWallsManager : public bc::Behaviour {
 public:
  bc::Object* FloorObj = nullptr;
  float ToHeight = 0;
  float AniTime = 0;                // seconds
  bc::Object* FloorObj2 = nullptr;  // optional
  float ToHeight2 = 0;
  float AniTime2 = 0;
  bc::Object* FloorObj3 = nullptr;  // optional
  float ToHeight3 = 0;
  float AniTime3 = 0;

  static void describe(bc::Fields<Stage32AniWallsManager>& f);
  void onTriggerEnter(const bc::Contact& c) override;
};
