/*
 * Turns the runner's entry into a trigger volume into a change of the run. Handlers first check
 * the collider's tag, then write to the shared state, the runner found through MainLine::instance,
 * or the result pages. The two spinning markers also turn a little each frame. At a stage's end,
 * EndingTrigger acts before Ending, which completes the run.
 */
#include "run/TrackMarkers.h"

#include <string>

#include "core/GmaeAtribute.h"
#include "core/Sounds.h"
#include "run/Follow.h"
#include "run/MainLine.h"
#include "runpages/ShowPageManager.h"

namespace {

bool isRunner(const bc::Contact& c) {
  return c.tag == "MainCar";
}

// The door at the end of a stage slides aside to this x.
constexpr float kDoorOpenX = 364.6f;
constexpr float kChangedSpeed = 14.0f;

}  // namespace

// The last volume entered wins, whatever its number.
void CheckPointTriger::onTriggerEnter(const bc::Contact& c) {
  if (isRunner(c)) GmaeAtribute::currentStageCheckPoint = checkPoint;
}

void StarController::onUpdate() {
  // Scaling by the frame time keeps the spin independent of frame rate: a 0.02 s frame turns it by
  // 1.4.
  object().rotateLocal({0, 0, rotateSpeed * deltaTime()});
}

void StarController::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c)) return;
  object().setActive(false);
  GmaeAtribute::stars += 1;
  playSound(services(), sound::Star);
  if (ShowPageManager::instance) ShowPageManager::instance->showStarCount();
}

void HeartShowManager::onUpdate() {
  object().rotateLocal({0, 0, rotateSpeed * deltaTime()});
}

void Ending::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c)) return;
  // The run is finished before the music stops, since its end is taken from the music's position,
  // which stopping would lose.
  if (MainLine::instance) MainLine::instance->finishRun(true, 100);
  if (StartAudio) StartAudio->stop();
  if (ShowPageManager::instance) ShowPageManager::instance->showSuccessPage();
}

void EndingTrigger::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c)) return;
  if (MainCar)
    if (auto* follow = MainCar->get<Follow>()) follow->setEnabled(false);
  if (MainLine::instance) MainLine::instance->GameOver();
  if (DoorObj) {
    // Only x changes; the door keeps its own height and depth.
    const bc::Vec3 at = DoorObj->position();
    tweens().move(*DoorObj, {kDoorOpenX, at.y, at.z}, {.time = 3.0f});
  }
}

void MainLineAngleSwitchManager::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c) || !MainLine::instance || !MainLine::instance->CarObjTemp) return;
  // The target is a whole local rotation, so the car's other two angles go to zero as well.
  tweens().rotate(*MainLine::instance->CarObjTemp, {angle, 0, 0},
                  {.time = 0.4f, .ease = bc::Ease::Linear, .local = true});
}

void MainLineSpeedChangeManager::onTriggerEnter(const bc::Contact& c) {
  // The new speed holds from the volume's middle, where the track's beat is, not from wherever the
  // frame's step happened to end.
  if (isRunner(c) && MainLine::instance)
    MainLine::instance->changeSpeedAt(kChangedSpeed, object().position());
}

void SlideController::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c)) return;
  if (MainLine* runner = MainLine::instance) {
    // Hold mode starts with enforcement off and its count at zero, so nothing carries over from an
    // earlier slide section.
    if (startFlg) {
      runner->UpdateMainCarAni(0);
      runner->commonClick = false;
      runner->corFlg = true;
      runner->checkLongClick = false;
      runner->checkNumber = 0;
    } else {
      runner->UpdateMainCarAni(1);
      runner->commonClick = true;
    }
  }
  // Removed even when no runner was found, so one volume switches the mode at most once.
  object().destroy();
}

void SwitchTargetManager::onTriggerEnter(const bc::Contact& c) {
  if (!isRunner(c) || !MainLine::instance) return;
  MainLine::instance->ChangeVector = TargetVector;
  MainLine::instance->KeepFoward = TargetFlg;
}
