/*
 * Takes contact from any collider, hides its own volume, then starts the camera's linear turn.
 */
#include "scenery/TrainCameraOpen.h"

void TrainCameraOpen::describe(bc::Fields<TrainCameraOpen>& f) {
  f.required("CammeraObj", &TrainCameraOpen::CammeraObj);
}

void TrainCameraOpen::onTriggerEnter(const bc::Contact&) {
  object().setActive(false);
  tweens().rotate(*CammeraObj, {45, 0, 0}, {.time = 3, .ease = bc::Ease::Linear});
}
