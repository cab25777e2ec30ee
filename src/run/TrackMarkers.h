// Track markers: invisible trigger volumes along a stage's track that change the run as the
// runner passes through them. Each reacts only to a collider tagged "MainCar" and, unless said
// otherwise, acts again on every entry.
//
//   CheckPointTriger            records the checkpoint a revive starts from
//   StarController              a star: collected once, counted in the shared state; spins
//   HeartShowManager            a decorative spinning heart (no volume)
//   EndingTrigger, Ending       the end of the stage: first freeze camera and steering (and open
//                               the door), a little further stop the music and show success
//   MainLineAngleSwitchManager  tilts the car about its own x axis
//   MainLineSpeedChangeManager  sets the runner's speed to 14
//   SlideController             starts (startFlg) or ends a slide section; removes itself
//   SwitchTargetManager         changes the turn rule
//   LineShowSwitch              reacts with no effect
//
// They are plain scene behaviours: tools find them with findInScene<T> (run/TrackQuery.h) and read
// their fields and their object's world box.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class CheckPointTriger : public bc::Behaviour {
 public:
  int checkPoint = 0;

  static void describe(bc::Fields<CheckPointTriger>& f) {
    f("checkPoint", &CheckPointTriger::checkPoint);
  }
  void onTriggerEnter(const bc::Contact& c) override;
};

class StarController : public bc::Behaviour {
 public:
  void onUpdate() override;
  void onTriggerEnter(const bc::Contact& c) override;

 private:
  float rotateSpeed = 70;
};

class HeartShowManager : public bc::Behaviour {
 public:
  void onUpdate() override;

 private:
  float rotateSpeed = 40;
};

class Ending : public bc::Behaviour {
 public:
  bc::AudioSource* StartAudio = nullptr;

  static void describe(bc::Fields<Ending>& f) { f("StartAudio", &Ending::StartAudio); }
  void onTriggerEnter(const bc::Contact& c) override;
};

class EndingTrigger : public bc::Behaviour {
 public:
  bc::Object* MainCar = nullptr;
  bc::Object* DoorObj = nullptr;

  static void describe(bc::Fields<EndingTrigger>& f) {
    f("MainCar", &EndingTrigger::MainCar)("DoorObj", &EndingTrigger::DoorObj);
  }
  void onTriggerEnter(const bc::Contact& c) override;
};

class MainLineAngleSwitchManager : public bc::Behaviour {
 public:
  float angle = 0;

  static void describe(bc::Fields<MainLineAngleSwitchManager>& f) {
    f("angle", &MainLineAngleSwitchManager::angle);
  }
  void onTriggerEnter(const bc::Contact& c) override;
};

class MainLineSpeedChangeManager : public bc::Behaviour {
 public:
  void onTriggerEnter(const bc::Contact& c) override;
};

class SlideController : public bc::Behaviour {
 public:
  bool startFlg = true;

  static void describe(bc::Fields<SlideController>& f) {
    f("startFlg", &SlideController::startFlg);
  }
  void onTriggerEnter(const bc::Contact& c) override;
};

class SwitchTargetManager : public bc::Behaviour {
 public:
  bool TargetFlg = false;
  bc::Vec3 TargetVector{0};

  static void describe(bc::Fields<SwitchTargetManager>& f) {
    f("TargetFlg", &SwitchTargetManager::TargetFlg)("TargetVector",
                                                    &SwitchTargetManager::TargetVector);
  }
  void onTriggerEnter(const bc::Contact& c) override;
};

class LineShowSwitch : public bc::Behaviour {
 public:
  bool isShow = true;

  static void describe(bc::Fields<LineShowSwitch>& f) { f("isShow", &LineShowSwitch::isShow); }
};
