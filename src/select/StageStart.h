// The stage start behind the carousel's start button.
//
// In this order, each of which shows its notice in the confirm dialog and starts nothing: a record
// still locked ("请先解锁本关"), a stage not yet built (scene "-1"; its light entry names when it
// opens), no energy left ("体力不足"). A card without a scene logs an error and spends nothing.
// Otherwise one energy is spent, the wallet redrawn, the shared state set for the stage (with the
// chosen car's guide-line length from the home scene's car list) and the loading scene opened on
// the stage's scene, its cover and title handed to the loading card.
#pragma once

#include <memory>
#include <string>

#include "platform/image/picture.h"

#include "platform/object/services.h"

struct StageChoice {
  int index = -1;  // the card selected, -1 for none (or a player's song)
  bool isNormal = true;
  bool playable = false;  // the selected record is open
  std::string scene;      // its scene name, "-1" for a stage not yet built
  std::string lightControl;
  std::string title;                         // shown while it loads
  std::shared_ptr<const bc::Picture> cover;  // likewise; may be null
};

void startStage(const StageChoice& choice, const bc::Services& services);

// The same start as practice at `speed` percent from `checkpoint`: the same notices, no energy.
void startPracticeStage(const StageChoice& choice, int speed, int checkpoint,
                        const bc::Services& services);
