/*
 * Runs one dialog in two modes over a single set of widgets. ShowDialog stores the mode, cost and
 * action, fills the texts, shows the page and starts the growth. ButtonHandler later reads those
 * stored values, charges and runs the action; HiddenDialog then shrinks the panel, and
 * OnCompleteAni hides the page when that tween ends. Other code reaches the dialog through the
 * static instance, set in onCreate and cleared in the destructor.
 */
#include "dialogs/HintManager.h"

#include "core/SavedData.h"
#include "core/Sounds.h"
#include "core/WalletView.h"
#include "platform/prefs/prefs.h"

void HintManager::describe(bc::Fields<HintManager>& f) {
  f("HintPage", &HintManager::HintPage)("AddDialogObj", &HintManager::AddDialogObj)(
      "TitleText", &HintManager::TitleText)("InfoText", &HintManager::InfoText)(
      "ButtonText", &HintManager::ButtonText);
  f.method("ButtonHandler", &HintManager::ButtonHandler);
  f.method("CloseHandler", &HintManager::CloseHandler);
}

HintManager::~HintManager() {
  // A newer dialog may already have taken the slot, so only the current holder clears it.
  if (instance == this) instance = nullptr;
}

void HintManager::onCreate() {
  instance = this;
  openAniArgs = makeOpenAniArgs();
  closeAniArgs = makeCloseAniArgs(kCloseTime, [this] { OnCompleteAni(); });
}

void HintManager::ShowDialog(const std::string& title, const std::string& info, int costNum,
                             bool isButton, std::function<void()> listener) {
  if (TitleText) TitleText->text = title;
  if (InfoText) InfoText->text = info;
  mCostNum = costNum;
  mIsButton = isButton;
  mActionListener = std::move(listener);
  if (ButtonText) ButtonText->text = mIsButton ? "确 定" : "关 闭";
  if (HintPage) HintPage->setActive(true);
  playSound(services(), sound::Dialog);
  playScaleAni(tweens(), AddDialogObj, openAniArgs);
}

void HintManager::ButtonHandler() {
  if (!mIsButton) {
    HiddenDialog();
    return;
  }
  bc::Prefs& prefs = *services().prefs;
  const int diamonds = spendableBalance(prefs, prefkey::MainZuanshi, services().log);
  // A balance equal to the cost passes: 200 diamonds pay a cost of 200 and leave 0.
  if (diamonds < mCostNum) {
    // Nothing has been charged yet. This call overwrites the stored mode, cost and action, so the
    // next press only closes the notice.
    ShowDialog("本次花费钻石不足", "", 0, false, nullptr);
    return;
  }
  {
    // The charge and what it buys are stored together.
    bc::PrefsBatch batch(prefs);
    prefs.setInt(prefkey::MainZuanshi, saturatingSub(diamonds, mCostNum));
    refreshWalletView();
    // A copy: the action may open this dialog again and replace the stored one.
    const auto action = mActionListener;
    if (action) action();
  }
  HiddenDialog();
}

void HintManager::CloseHandler() {
  HiddenDialog();
}

void HintManager::HiddenDialog() {
  playScaleAni(tweens(), AddDialogObj, closeAniArgs);
  // Without a panel there is nothing to shrink: the page goes at once.
  if (!AddDialogObj) OnCompleteAni();
}

void HintManager::OnCompleteAni() {
  if (HintPage) HintPage->setActive(false);
}

void registerDialogComponents(bc::ComponentRegistry& registry) {
  registry.add<HintManager>("HintManager");
}
