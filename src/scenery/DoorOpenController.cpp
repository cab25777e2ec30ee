/*
 * Any collider's entry hides this object and starts one linear turn of the required CammeraObj.
 */
#include "scenery/DoorOpenController.h"

void DoorOpenController::describe(bc::Fields<DoorOpenController>& f) {
  f.required("CammeraObj", &DoorOpenController::CammeraObj);
}

void DoorOpenController::onTriggerEnter(const bc::Contact&) {
  object().setActive(false);
  tweens().rotate(*CammeraObj, {60, 25, 0}, {.time = 5, .ease = bc::Ease::Linear});
}
