#include "scenery/Stage3BirdTrigger.h"

#include "platform/math/smooth_damp.h"
#include "scenery/SceneryRules.h"

void Stage3BirdTrigger::describe(bc::Fields<Stage3BirdTrigger>& f) {
  f.required("birdObj", &Stage3BirdTrigger::birdObj);
  f.required("mainCarObj", &Stage3BirdTrigger::mainCarObj);
  f("isShow", &Stage3BirdTrigger::isShow);
}

void Stage3BirdTrigger::onCreate() {
  // A stage places the bird's template inside a piece wrapper: its flight is on the template.
  animation = birdObj->getInChildren<bc::AnimationPlayer>();
}

void Stage3BirdTrigger::onUpdate() {
  if (!isShow) return;
  const bc::Vec3 bird = birdObj->position();
  const bc::Vec3 car = mainCarObj->position();
  // HeightVector's z of 10 puts the target ahead of the car, so the glide can carry the bird past
  // car.z and end the chase: with the car at z 100 it aims for 110.
  if (bird.z <= car.z) {
    birdObj->setPosition(bc::smoothDamp(bird, car + HeightVector, Velocity, 2, deltaTime()));
    return;
  }
  // A bird without an animation player still stops following.
  if (animation) animation->play("flyNormal");
  isShow = false;
}

void Stage3BirdTrigger::onTriggerEnter(const bc::Contact& c) {
  if (scenery::isRunner(c)) isShow = true;
}
