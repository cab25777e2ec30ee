// ButtonController: the restart and home buttons of a stage scene's pages.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class ButtonController : public bc::Behaviour {
 public:
  static void describe(bc::Fields<ButtonController>& f) {
    f.method("Restart", &ButtonController::Restart);
    f.method("GoHome", &ButtonController::GoHome);
  }

  // Reloads the stage at the checkpoint last recorded, with no stars: the stars collected after
  // that checkpoint are collected again.
  void Restart();
  void GoHome();
};
