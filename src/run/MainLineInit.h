// MainLineInit: the runner's checkpoint initialiser.
//
// One per stage scene, created before the runner. A run that starts past the stage's beginning
// would meet scenery that the track before the checkpoint was meant to move out of the way; the
// runner calls InitMainLine with its checkpoint and this hides or places those pieces.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class MainLineInit : public bc::Behaviour {
 public:
  static inline MainLineInit* instance = nullptr;

  bc::Object* obj1 = nullptr;
  bc::Object* obj2 = nullptr;
  // -1 for most stages; 6 on the stage whose checkpoint 2 needs obj2 moved.
  int stageFlg = -1;

  static void describe(bc::Fields<MainLineInit>& f) {
    f("obj1", &MainLineInit::obj1)("obj2", &MainLineInit::obj2)("stageFlg",
                                                                &MainLineInit::stageFlg);
  }

  ~MainLineInit() override;
  void onCreate() override;
  void InitMainLine(int checkPoint);
};
