#include "run/Follow.h"

#include "platform/math/smooth_damp.h"
#include "run/MainLine.h"

Follow::~Follow() {
  if (instance == this) instance = nullptr;
}

void Follow::onCreate() {
  instance = this;
  if (!MainLine::instance) return;
  Vector = MainLine::instance->InitCarmeraVector;
  // A runner without a car (none chosen, no default) is followed itself: the car sits at its
  // origin anyway.
  TargetObj = MainLine::instance->CarObjTemp ? MainLine::instance->CarObjTemp
                                             : &MainLine::instance->object();
}

void Follow::onUpdate() {
  if (!carmeraObj || !TargetObj) return;
  const bc::Vec3 goal = TargetObj->position() + Vector;
  carmeraObj->setPosition(
      bc::smoothDamp(carmeraObj->position(), goal, Velocity, smoothTime, deltaTime()));
}
