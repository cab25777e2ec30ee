/*
 * On contact the key hides itself and starts the door's move along z, keeping its current x and y.
 */
#include "scenery/DoorKeyController.h"

void DoorKeyController::describe(bc::Fields<DoorKeyController>& f) {
  f.required("Door", &DoorKeyController::Door);
}

void DoorKeyController::onTriggerEnter(const bc::Contact&) {
  object().setActive(false);
  const bc::Vec3 p = Door->position();
  tweens().move(*Door, {p.x, p.y, kOpenZ}, {.time = kTime, .ease = kEase});
}
