#include "runpages/SuccessBurst.h"

#include "platform/object/object.h"

void SuccessBurst::describe(bc::Fields<SuccessBurst>& f) {
  f("degreesPerSecond", &SuccessBurst::degreesPerSecond);
}

void SuccessBurst::onUpdate() {
  // Updates run only while the page shows: the first one is the page appearing.
  if (!popped_) {
    popped_ = true;
    const bc::Vec3 full = object().localScale();
    object().setLocalScale(full * kStartScale);
    tweens().scale(object(), full, {.time = kPopSeconds, .ease = bc::Ease::OutBack});
  }
  object().rotateLocal({0, 0, degreesPerSecond * deltaTime()});
}
