/*
 * Animates a car with notes rising from it. The bobbing and the flights are looping tweens started
 * once at creation, while the wheels have to be turned on each update.
 */
#include "decor/CarAniManager.h"

#include "decor/DecorMotion.h"

void CarAniManager::describe(bc::Fields<CarAniManager>& f) {
  using M = CarAniManager;
  f.required("CarBody", &M::CarBody);
  f.required("CarWheel1Obj", &M::CarWheel1Obj);
  f.required("CarWheel2Obj", &M::CarWheel2Obj);
  f.required("MusicImage1", &M::MusicImage1);
  f.required("MusicImage2", &M::MusicImage2);
  f.required("MusicImage3", &M::MusicImage3);
  f.required("MusicImage4", &M::MusicImage4);
}

void CarAniManager::onCreate() {
  decor::bob(tweens(), *CarBody, {0, 6, 0}, 0.5f);
  // The flights take the body's position at this call and do not follow its bobbing.
  decor::startNoteFlights(tweens(), *CarBody, {MusicImage1, MusicImage2, MusicImage3, MusicImage4});
}

void CarAniManager::onUpdate() {
  decor::spin(*CarWheel1Obj, -120, deltaTime());
  decor::spin(*CarWheel2Obj, -120, deltaTime());
}
