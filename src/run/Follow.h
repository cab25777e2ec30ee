// Follow: the stage camera glides after the runner's car on a critically damped spring.
//
// Created after the runner: it takes the checkpoint's camera offset and the car copy from
// MainLine::instance. Only the camera's position follows; its rotation belongs to the runner's
// creation, CameraSwitch1 volumes and the stage scenery. The end trigger disables it.
// smoothTime is static: the runner sets it per checkpoint and camera switch volumes change it.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class Follow : public bc::Behaviour {
 public:
  static inline Follow* instance = nullptr;

  bc::Object* carmeraObj = nullptr;
  static constexpr float kSmoothTime = 0.5f;
  static inline float smoothTime = kSmoothTime;

 private:
  bc::Vec3 Velocity{0};

 public:
  bc::Vec3 Vector{0};

 private:
  bc::Object* TargetObj = nullptr;

 public:
  static void describe(bc::Fields<Follow>& f) { f("carmeraObj", &Follow::carmeraObj); }

  ~Follow() override;
  void onCreate() override;
  void onUpdate() override;

  bc::Vec3 velocity() const { return Velocity; }
};
