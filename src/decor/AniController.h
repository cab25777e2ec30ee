// AniController: a car driving on the spot in front of an endless background.
//
// The two background pieces scroll left at 60 units a second; when the second one has passed
// x = 0 both jump back to the pieces' starting places, swapped, so the one that was behind leads.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class AniController : public bc::Behaviour {
 public:
  bc::Object* ani1 = nullptr;
  bc::Object* ani2 = nullptr;
  bc::Object* CarBodyObj = nullptr;
  bc::Object* CarWheel1Obj = nullptr;
  bc::Object* CarWheel2Obj = nullptr;
  bc::Canvas* canvas = nullptr;  // kept for the scene; the loop does not need it

  static void describe(bc::Fields<AniController>& f);
  void onCreate() override;
  void onUpdate() override;

 private:
  bc::Object* TempObj = nullptr;
  bc::Vec3 initPosition1{0};
  bc::Vec3 initPosition2{0};
};
