/*
 * Runs the daily login check each time the award dialog opens and shows the cycle's progress.
 * ShowDialog calls refreshAwardStatus first, which compares the stored date with the clock's,
 * picks the cycle day, saves both, redraws the markers and pays, so the page appears with its new
 * state. Closing only starts the shrinking animation; the page is switched off by the callback
 * that onCreate put into closeAniArgs.
 */
#include "daily/AwardManager.h"

#include <algorithm>
#include <string>

#include "core/SavedData.h"
#include "core/Sounds.h"
#include "daily/HomeWallet.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"
#include "platform/time/date.h"

void AwardManager::describe(bc::Fields<AwardManager>& f) {
  f.required("AwardPage", &AwardManager::AwardPage);
  f.required("DialogObj", &AwardManager::DialogObj);
  f("DaysArray", &AwardManager::DaysArray);
  f.method("ShowDialog", &AwardManager::ShowDialog);
  f.method("CloseHandler", &AwardManager::CloseHandler);
}

// A newer manager may already have registered itself, so only the current holder clears the
// pointer.
AwardManager::~AwardManager() {
  if (instance == this) instance = nullptr;
}

void AwardManager::onCreate() {
  instance = this;
  isAward = false;
  openAniArgs = makeOpenAniArgs();
  closeAniArgs = makeCloseAniArgs(kCloseTime, [this] { OnCompleteAni(); });
}

void AwardManager::ShowDialog() {
  refreshAwardStatus();
  if (AwardPage) AwardPage->setActive(true);
  playSound(services(), sound::Dialog);
  playScaleAni(tweens(), DialogObj, openAniArgs);
}

void AwardManager::refreshAwardStatus() {
  bc::Prefs& prefs = *services().prefs;
  const std::string loginDate = prefs.getString(prefkey::LoginDate, "");
  const std::string today = services().clock->today();
  const int n = prefs.getInt(prefkey::LoginTimes, 1);

  int d = 1;
  const auto last = bc::parseDate(loginDate);
  const auto now = bc::parseDate(today);
  if (loginDate.empty() || !last || !now) {
    // Never checked (or a stored date this game did not write): a fresh cycle.
    isAward = true;
  } else {
    const int gap = bc::dayDifference(*last, *now);
    if (gap == 1) {
      isAward = true;
      // A stored day 3 becomes 4, while day 7 or a value outside 1 to 7 leads back to 1. Whenever
      // isAward is true, d therefore lies in 1 to 7, which the award lookup below relies on.
      d = (n >= 1 && n < 7) ? n + 1 : 1;
    } else if (gap >= 2) {
      isAward = true;
    } else {
      // The same day, or the date was set back: nothing is due.
      isAward = false;
      d = n;
    }
  }

  // The date, the streak and the award are stored together: a kill in between neither loses the
  // award nor pays it twice.
  bc::PrefsBatch batch(prefs);
  prefs.setString(prefkey::LoginDate, today);
  prefs.setInt(prefkey::LoginTimes, d);

  for (bc::Object* day : DaysArray)
    if (day) day->setActive(false);
  // On a day without an award d is the stored number unchecked, so it is bounded by the markers
  // that exist.
  const int shown = std::clamp(d, 0, static_cast<int>(DaysArray.size()));
  for (int k = 0; k < shown; ++k)
    if (DaysArray[static_cast<size_t>(k)]) DaysArray[static_cast<size_t>(k)]->setActive(true);

  if (isAward) {
    // Cycle day 4 reads entry 3 of both arrays: kind 1, amount 400.
    payIntoWallet(Days_Keys[static_cast<size_t>(d - 1)], Days_Values[static_cast<size_t>(d - 1)]);
    playSound(services(), sound::Award);
  }
}

void AwardManager::CloseHandler() {
  HiddenDialog();
}

void AwardManager::HiddenDialog() {
  playScaleAni(tweens(), DialogObj, closeAniArgs);
}

void AwardManager::OnCompleteAni() {
  if (AwardPage) AwardPage->setActive(false);
}

void AwardManager::test() {
  services().prefs->setString(prefkey::LoginDate, "2019-08-21");
  services().prefs->setInt(prefkey::LoginTimes, 7);
}
