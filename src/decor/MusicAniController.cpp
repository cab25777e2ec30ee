/*
 * Starts the four note flights once at creation; the tweens loop by themselves, so no update is
 * needed, and the car body only supplies the starting position.
 */
#include "decor/MusicAniController.h"

#include "decor/DecorMotion.h"

void MusicAniController::describe(bc::Fields<MusicAniController>& f) {
  using M = MusicAniController;
  f.required("CarBody", &M::CarBody);
  f.required("MusicImage1", &M::MusicImage1);
  f.required("MusicImage2", &M::MusicImage2);
  f.required("MusicImage3", &M::MusicImage3);
  f.required("MusicImage4", &M::MusicImage4);
}

void MusicAniController::onCreate() {
  decor::startNoteFlights(tweens(), *CarBody, {MusicImage1, MusicImage2, MusicImage3, MusicImage4});
}
