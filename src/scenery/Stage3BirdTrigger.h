// Stage3BirdTrigger: a bird that catches up with the runner's car and flies along above it.
//
// Waiting (isShow clear) or following (isShow set). The runner's entry starts the following: each
// frame the bird glides (smooth damp, 2 s) towards the car plus HeightVector while it is not ahead
// of the car in z; once it is ahead it plays "flyNormal" (on the bird or the first of its
// descendants with an animation player) and is left to that clip.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class Stage3BirdTrigger : public bc::Behaviour {
 public:
  bc::Object* birdObj = nullptr;
  bc::Object* mainCarObj = nullptr;  // the runner's car
  bool isShow = false;

  static void describe(bc::Fields<Stage3BirdTrigger>& f);
  void onCreate() override;
  void onUpdate() override;
  void onTriggerEnter(const bc::Contact& c) override;

 private:
  bc::AnimationPlayer* animation = nullptr;
  bc::Vec3 Velocity{0, 0, 0};
  bc::Vec3 HeightVector{-5, 15, 10};
};
