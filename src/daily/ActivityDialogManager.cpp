/*
 * Runs the activity dialog: downloads its picture, shows the page and pays a diamond reward by way
 * of a rewarded ad. onCreate() hides both buttons and starts DownLoadPic(), which picks the reward
 * amount, has checkButtonStatus() show one of the two buttons and then sets netReady. A press on
 * the reward button leads through AdsManager to getZuanshiCallback(), which pays and stores the
 * date that checkButtonStatus() compares with today.
 */
#include "daily/ActivityDialogManager.h"

#include <string>

#include "core/SavedData.h"
#include "core/Sounds.h"
#include "daily/HomeWallet.h"
#include "daily/NoticeServer.h"
#include "home/AdsManager.h"
#include "platform/image/picture.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

void ActivityDialogManager::describe(bc::Fields<ActivityDialogManager>& f) {
  f.required("ActivityPage", &ActivityDialogManager::ActivityPage);
  f.required("DialogObj", &ActivityDialogManager::DialogObj);
  f.required("GetButton", &ActivityDialogManager::GetButton);
  f.required("DisButton", &ActivityDialogManager::DisButton);
  f.method("ShowDialog", &ActivityDialogManager::ShowDialog);
  f.method("GetActivityMainZuanshiHandler", &ActivityDialogManager::GetActivityMainZuanshiHandler);
  f.method("CloseHandler", &ActivityDialogManager::CloseHandler);
}

// The shared pointer holds this object's address until the destructor clears it, so an ad callback
// that outlives the dialog can tell that it is gone.
ActivityDialogManager::ActivityDialogManager()
    : alive_(std::make_shared<ActivityDialogManager*>(this)) {}

ActivityDialogManager::~ActivityDialogManager() {
  *alive_ = nullptr;
  // Another dialog may have registered itself since; its entry must stay.
  if (instance == this) instance = nullptr;
}

void ActivityDialogManager::onCreate() {
  instance = this;
  openAniArgs = makeOpenAniArgs();
  closeAniArgs = makeCloseAniArgs(kCloseTime, [this] { OnCompleteAni(); });
  if (DisButton) DisButton->setActive(false);
  if (GetButton) GetButton->setActive(false);
  startRoutine(DownLoadPic());
}

bc::Routine ActivityDialogManager::DownLoadPic() {
  std::string error;
  auto request = requestNoticeServer(services(), kActivityPicturePath, true, error);
  if (request) {
    co_await bc::waitUntil(request);
    error = request->result().error;
    // The code below takes an empty error for success and reads the picture, so a reply without
    // one has to set it.
    if (error.empty() && !request->image()) error = "no picture in the reply";
  }

  bc::Object* holder = DialogObj ? DialogObj->child(2) : nullptr;
  Myimage = holder ? holder->get<bc::UiImage>() : nullptr;
  if (error.empty()) {
    // The whole picture, centred: Picture is always the full decoded image.
    if (Myimage) Myimage->sprite = bc::Picture::make(*request->image(), "activity");
    getMainZuanshi = kRewardWithPicture;
  } else {
    logNetError(services(), error);
    // A failed download still leaves a reward to collect, with its own amount.
    getMainZuanshi = kRewardWithoutPicture;
  }
  checkButtonStatus();
  // Set last: until then ShowDialog() leaves the buttons as they are, hidden since onCreate(), so
  // no reward is asked for before its amount is known.
  netReady = true;
}

void ActivityDialogManager::checkButtonStatus() {
  const std::string today = services().clock->today();
  const std::string taken = services().prefs->getString(prefkey::ActivityDate, "");
  const bool available = today != taken;
  if (DisButton) DisButton->setActive(!available);
  if (GetButton) GetButton->setActive(available);
}

void ActivityDialogManager::ShowDialog() {
  // The date may have changed since the last check.
  if (netReady) checkButtonStatus();
  if (ActivityPage) ActivityPage->setActive(true);
  playSound(services(), sound::Dialog);
  playScaleAni(tweens(), DialogObj, openAniArgs);
}

void ActivityDialogManager::GetActivityMainZuanshiHandler() {
  // Hides the page at once, without the closing animation; if there is no AdsManager, the press
  // ends here unpaid.
  if (ActivityPage) ActivityPage->setActive(false);
  if (!AdsManager::instance) return;
  AdsManager::instance->ShowRewardedAd([alive = alive_] {
    if (*alive) (*alive)->getZuanshiCallback();
  });
}

void ActivityDialogManager::getZuanshiCallback() {
  bc::PrefsBatch batch(*services().prefs);  // the reward and its date, or neither
  payIntoWallet(static_cast<int>(Currency::Diamonds), getMainZuanshi);
  // The date of the payment, not of the press: a video that ends after midnight takes the new
  // day's reward.
  services().prefs->setString(prefkey::ActivityDate, services().clock->today());
}

void ActivityDialogManager::CloseHandler() {
  HiddenDialog();
}

void ActivityDialogManager::HiddenDialog() {
  // The page stays active while this plays; closeAniArgs, built in onCreate(), calls
  // OnCompleteAni() to hide it afterwards.
  playScaleAni(tweens(), DialogObj, closeAniArgs);
}

void ActivityDialogManager::OnCompleteAni() {
  if (ActivityPage) ActivityPage->setActive(false);
}
