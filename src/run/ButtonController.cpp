#include "run/ButtonController.h"

#include "core/GmaeAtribute.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"  // scene_manager.h needs World complete
#include "run/MainLine.h"

void ButtonController::Restart() {
  if (MainLine::instance) return MainLine::instance->restart();
  // Keeping the count would count every star after the checkpoint twice.
  GmaeAtribute::stars = 0;
  services().scenes->reload();
}

void ButtonController::GoHome() {
  services().scenes->load("MainPage");
}
