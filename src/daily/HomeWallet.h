// Payments of the daily awards and the activity into the wallet, by currency kind (0 energy,
// 1 diamonds, 2 revive hearts), through the home page's wallet operations: AddFuhuoTimes,
// addZuanshiNum, addMainShandianCallback, each a saturating addition followed by refreshTopBar.
// Nothing is paid while no home page controller exists, nor for an unknown kind.
#pragma once

#include "home/MainPageController.h"

enum class Currency { Energy = 0, Diamonds = 1, Hearts = 2 };

inline void payIntoWallet(int kind, int amount,
                          MainPageController* home = MainPageController::instance) {
  if (!home) return;
  if (kind == static_cast<int>(Currency::Hearts))
    home->AddFuhuoTimes(amount);
  else if (kind == static_cast<int>(Currency::Diamonds))
    home->addZuanshiNum(amount);
  else if (kind == static_cast<int>(Currency::Energy))
    home->addMainShandianCallback(amount);
}
