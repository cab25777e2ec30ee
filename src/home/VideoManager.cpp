/*
 * Keeps one pending reward action while an offer panel is open. onCreate has to run before
 * ShowDialog, since it builds the animation arguments that both opening and closing play. From
 * there the panel leaves either through ButtonHandler, which passes the action on, or through
 * HiddenDialog, whose animation ends in OnCompleteAni.
 */
#include "home/VideoManager.h"

#include "core/Sounds.h"
#include "home/AdsManager.h"

void VideoManager::describe(bc::Fields<VideoManager>& f) {
  f("HintPage", &VideoManager::HintPage)("AddDialogObj", &VideoManager::AddDialogObj)(
      "InfoText", &VideoManager::InfoText);
  f.method("ButtonHandler", &VideoManager::ButtonHandler);
  f.method("CloseHandler", &VideoManager::CloseHandler);
}

VideoManager::~VideoManager() {
  // Another dialog's onCreate may already have taken the slot; clearing it unconditionally would
  // drop that one.
  if (instance == this) instance = nullptr;
}

void VideoManager::onCreate() {
  instance = this;
  openAniArgs = makeOpenAniArgs();
  closeAniArgs = makeCloseAniArgs(kCloseTime, [this] { OnCompleteAni(); });
}

void VideoManager::ShowDialog(const std::string& info, std::function<void()> listener) {
  if (InfoText) InfoText->text = info;
  mActionListener = std::move(listener);
  if (HintPage) HintPage->setActive(true);
  playSound(services(), sound::Dialog);
  playScaleAni(tweens(), AddDialogObj, openAniArgs);
}

void VideoManager::ButtonHandler() {
  // Gone at once, without shrinking: the panel keeps its full scale for the next opening.
  if (HintPage) HintPage->setActive(false);
  if (AdsManager::instance) AdsManager::instance->ShowRewardedAd(mActionListener);
}

void VideoManager::CloseHandler() {
  HiddenDialog();
}

void VideoManager::HiddenDialog() {
  playScaleAni(tweens(), AddDialogObj, closeAniArgs);
  // Without a panel to animate, the page is hidden directly instead of waiting for the animation's
  // end.
  if (!AddDialogObj) OnCompleteAni();
}

void VideoManager::OnCompleteAni() {
  if (HintPage) HintPage->setActive(false);
}
