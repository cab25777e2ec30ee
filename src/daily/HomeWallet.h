// Payments of the daily awards and the activity into the wallet, by currency kind (0 energy,
// 1 diamonds, 2 revive hearts), through the home page's wallet operations: AddFuhuoTimes,
// addZuanshiNum, addMainShandianCallback, each a saturating addition followed by refreshTopBar.
// Nothing is paid while no home page controller exists.
//
// Until MainPageController offers those operations, the same addition and refresh run here; the
// home page's own operations take over as soon as it declares them.
#pragma once

#include "core/SavedData.h"
#include "home/MainPageController.h"
#include "platform/prefs/prefs.h"

enum class Currency { Energy = 0, Diamonds = 1, Hearts = 2 };

template <class Home = MainPageController>
void payIntoWallet(int kind, int amount, Home* home = Home::instance) {
  if (!home) return;
  if constexpr (requires(Home & h) {
                  h.AddFuhuoTimes(amount);
                  h.addZuanshiNum(amount);
                  h.addMainShandianCallback(amount);
                }) {
    if (kind == static_cast<int>(Currency::Hearts))
      home->AddFuhuoTimes(amount);
    else if (kind == static_cast<int>(Currency::Diamonds))
      home->addZuanshiNum(amount);
    else if (kind == static_cast<int>(Currency::Energy))
      home->addMainShandianCallback(amount);
  } else {
    const char* key = kind == static_cast<int>(Currency::Hearts)     ? prefkey::MainFuhuo
                      : kind == static_cast<int>(Currency::Diamonds) ? prefkey::MainZuanshi
                      : kind == static_cast<int>(Currency::Energy)   ? prefkey::MainShandian
                                                                     : nullptr;
    if (!key) return;
    addToStoredInt(*home->host().services().prefs, key, amount);
    home->refreshTopBar();
  }
}
