/*
 * Scrolls two background pieces while the car's wheels turn and its body bobs. onCreate records
 * both starting places before onUpdate moves anything, since each swap puts the pieces back on
 * them.
 */
#include "decor/AniController.h"

#include "decor/DecorMotion.h"

void AniController::describe(bc::Fields<AniController>& f) {
  using M = AniController;
  f.required("ani1", &M::ani1);
  f.required("ani2", &M::ani2);
  f.required("CarBodyObj", &M::CarBodyObj);
  f.required("CarWheel1Obj", &M::CarWheel1Obj);
  f.required("CarWheel2Obj", &M::CarWheel2Obj);
  f("canvas", &M::canvas);
}

void AniController::onCreate() {
  initPosition1 = ani1->position();
  initPosition2 = ani2->position();
  decor::bob(tweens(), *CarBodyObj, {0, 5, 0}, 0.5f);
}

void AniController::onUpdate() {
  decor::spin(*CarWheel1Obj, -120, deltaTime());
  decor::spin(*CarWheel2Obj, -120, deltaTime());

  // The pointers trade along with the places, so ani2 again names the piece at initPosition2 and
  // the same test serves the next round.
  if (ani2->position().x < 0) {
    ani2->setPosition(initPosition1);
    ani1->setPosition(initPosition2);
    TempObj = ani1;
    ani1 = ani2;
    ani2 = TempObj;
    return;
  }
  const bc::Vec3 step{-60 * deltaTime(), 0, 0};
  ani1->setPosition(ani1->position() + step);
  ani2->setPosition(ani2->position() + step);
}
