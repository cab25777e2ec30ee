/*
 * Spins the key each frame until something enters it; the entry then hides the key and moves Train
 * along z alone.
 */
#include "scenery/TrainKeyController.h"

void TrainKeyController::describe(bc::Fields<TrainKeyController>& f) {
  f.required("Train", &TrainKeyController::Train);
}

void TrainKeyController::onUpdate() {
  object().rotateLocal({0, rotateSpeed * deltaTime(), 0});
}

void TrainKeyController::onTriggerEnter(const bc::Contact&) {
  object().setActive(false);
  const bc::Vec3 p = Train->position();
  tweens().move(*Train, {p.x, p.y, kOpenZ}, {.time = kTime, .ease = kEase});
}
