/*
 * Shows a titled message in a dialog that other code reaches through the static instance.
 * ShowDialog replaces the texts before the page becomes visible, then starts the sound and the
 * opening animation. Closing plays the reverse animation, and its completion callback hides the
 * page.
 */
#include "daily/MessaageDialogManager.h"

#include "core/Sounds.h"

void MessaageDialogManager::describe(bc::Fields<MessaageDialogManager>& f) {
  f.required("MessagePage", &MessaageDialogManager::MessagePage);
  f.required("DialogObj", &MessaageDialogManager::DialogObj);
  f("TitleText", &MessaageDialogManager::TitleText);
  f("InfoText", &MessaageDialogManager::InfoText);
  f.method("CloseHandler", &MessaageDialogManager::CloseHandler);
}

MessaageDialogManager::~MessaageDialogManager() {
  // Leaves the pointer alone if another dialog has registered since.
  if (instance == this) instance = nullptr;
}

void MessaageDialogManager::onCreate() {
  instance = this;
  openAniArgs = makeOpenAniArgs();
  closeAniArgs = makeCloseAniArgs(kCloseTime, [this] { OnCompleteAni(); });
}

void MessaageDialogManager::ShowDialog(const std::string& title, const std::string& info) {
  if (TitleText) TitleText->text = title;
  if (InfoText) InfoText->text = info;
  if (MessagePage) MessagePage->setActive(true);
  playSound(services(), sound::Dialog);
  playScaleAni(tweens(), DialogObj, openAniArgs);
}

void MessaageDialogManager::CloseHandler() {
  HiddenDialog();
}

void MessaageDialogManager::HiddenDialog() {
  // The page is not switched off here, since that would hide the panel before its animation is
  // seen.
  playScaleAni(tweens(), DialogObj, closeAniArgs);
}

void MessaageDialogManager::OnCompleteAni() {
  if (MessagePage) MessagePage->setActive(false);
}
