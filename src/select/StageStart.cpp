#include "select/StageStart.h"

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/WalletView.h"
#include "dialogs/HintManager.h"
#include "home/MainPageController.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"

void startStage(const StageChoice& choice, const bc::Services& services) {
  auto notice = [](const std::string& title, const std::string& info) {
    if (HintManager::instance) HintManager::instance->ShowDialog(title, info, 0, false, nullptr);
  };
  if (!choice.playable) {
    notice("请先解锁本关", "");
    return;
  }
  if (choice.scene == "-1") {
    notice("感谢您试玩", "新关卡将于" + choice.lightControl + "开启");
    return;
  }
  bc::Prefs& prefs = *services.prefs;
  const int energy = spendableBalance(prefs, prefkey::MainShandian, services.log);
  if (energy <= 0) {
    notice("体力不足", "请购买体力开始游戏");
    return;
  }
  if (choice.index < 0 || choice.scene.empty()) {
    // No card selected or a card without a scene: nothing to start, so nothing is spent.
    if (services.log)
      services.log->error("ScrollRectHelper: stage " + std::to_string(choice.index) +
                          " has no scene name");
    return;
  }

  prefs.setInt(prefkey::MainShandian, energy - 1);
  refreshWalletView();

  const int car = prefs.getInt(prefkey::CurrentCarNo, 0);
  int helpLine = 0;
  if (const MainPageController* home = MainPageController::instance;
      home && car >= 0 && car < static_cast<int>(home->CarHelpLineNum.size()))
    helpLine = home->CarHelpLineNum[static_cast<size_t>(car)];
  setStageStartState(choice.index, choice.isNormal, choice.lightControl, helpLine);

  LoadingManager::nextSceneName = choice.scene;
  LoadingCard::nextStageTitle = choice.title;
  LoadingCard::nextStageCover = choice.cover;
  services.scenes->load("Loading");
}
