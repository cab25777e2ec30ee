/*
 * Checks whether a chosen stage may start, sets the shared state for it and opens the loading
 * scene. startStage and startPracticeStage take the same path through mayStart, openStage and
 * loadStage; the first also pays one energy, the second adds the practice settings. The checks
 * come before any of these steps, so a refused start spends nothing and loads nothing.
 */
#include "select/StageStart.h"

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/StageRecords.h"
#include "core/WalletView.h"
#include "dialogs/HintManager.h"
#include "home/MainPageController.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"

namespace {

// The checks both starts make; false (with the notice shown) when nothing may start.
bool mayStart(const StageChoice& choice, const bc::Services& services, bool spendsEnergy) {
  auto notice = [](const std::string& title, const std::string& info) {
    // Without a HintManager the start is still refused, just without a notice.
    if (HintManager::instance) HintManager::instance->ShowDialog(title, info, 0, false, nullptr);
  };
  if (!choice.playable) {
    notice("请先解锁本关", "");
    return false;
  }
  if (choice.scene == "-1") {
    notice("感谢您试玩", "新关卡将于" + choice.lightControl + "开启");
    return false;
  }
  if (spendsEnergy && spendableBalance(*services.prefs, prefkey::MainShandian, services.log) <= 0) {
    notice("体力不足", "请购买体力开始游戏");
    return false;
  }
  // A negative index passes only for a song's scene; an empty scene name is refused for any index.
  if ((choice.index < 0 && !isSongStage(choice.scene)) || choice.scene.empty()) {
    // No card selected or a card without a scene: nothing to start, so nothing is spent. A
    // player's song is on no card.
    if (services.log)
      services.log->error("ScrollRectHelper: stage " + std::to_string(choice.index) +
                          " has no scene name");
    return false;
  }
  return true;
}

void openStage(const StageChoice& choice, const bc::Services& services) {
  // helpLine stays 0 when there is no home controller or the saved car is outside its list: with 3
  // entries, car 3 gets 0.
  const int car = services.prefs->getInt(prefkey::CurrentCarNo, 0);
  int helpLine = 0;
  if (const MainPageController* home = MainPageController::instance;
      home && car >= 0 && car < static_cast<int>(home->CarHelpLineNum.size()))
    helpLine = home->CarHelpLineNum[static_cast<size_t>(car)];
  setStageStartState(choice.index, choice.isNormal, choice.lightControl, helpLine);
}

void loadStage(const StageChoice& choice, const bc::Services& services) {
  // These fields are static and must be filled before the load, since they carry the target scene,
  // title and cover across the scene change.
  LoadingManager::nextSceneName = choice.scene;
  LoadingCard::nextStageTitle = choice.title;
  LoadingCard::nextStageCover = choice.cover;
  services.scenes->load("Loading");
}

}  // namespace

void startStage(const StageChoice& choice, const bc::Services& services) {
  if (!mayStart(choice, services, true)) return;
  bc::Prefs& prefs = *services.prefs;
  // mayStart has found a balance of at least 1, so the stored value cannot drop below 0: 5 becomes
  // 4, 1 becomes 0.
  prefs.setInt(prefkey::MainShandian,
               spendableBalance(prefs, prefkey::MainShandian, services.log) - 1);
  refreshWalletView();
  openStage(choice, services);
  loadStage(choice, services);
}

void startPracticeStage(const StageChoice& choice, int speed, int checkpoint,
                        const bc::Services& services) {
  if (!mayStart(choice, services, false)) return;
  openStage(choice, services);
  // Comes after openStage, so that the stage state set there cannot overwrite the practice
  // settings.
  startPractice(speed, checkpoint);
  GmaeAtribute::isShowStart = false;  // the first tap starts the practice
  loadStage(choice, services);
}
