#include "home/AdsManager.h"

#include "platform/config/config.h"
#include "platform/log/log.h"

void AdsManager::describe(bc::Fields<AdsManager>& f) {
  f("gameId", &AdsManager::gameId)("testMode", &AdsManager::testMode);
}

AdsManager::AdsManager() : alive_(std::make_shared<AdsManager*>(this)) {}

AdsManager::~AdsManager() {
  *alive_ = nullptr;
  // A newer adapter may already hold the slot, so it is cleared only by its current holder.
  if (instance == this) instance = nullptr;
}

void AdsManager::onCreate() {
  instance = this;
  // The configuration names the product at the ads service; the scene's values stand in without.
  if (const bc::Config* config = services().config) {
    gameId = config->adsGameId;
    testMode = config->adsTestMode;
  }
  if (bc::AdsService* ads = services().ads) ads->initialize(gameId, testMode);
}

void AdsManager::ShowRewardedAd(std::function<void()> listener) {
  bc::AdsService* ads = services().ads;
  if (!ads || !ads->isReady(kPlacement)) return;
  mActionListener = std::move(listener);
  std::weak_ptr<AdsManager*> self = alive_;
  // The log outlives every scene: the result is logged even when this scene is gone by then;
  // only the payment needs the adapter.
  bc::Log* log = services().log;
  ads->show(kPlacement, [self, log](bc::ShowResult result) {
    logShowResult(log, result);
    if (auto slot = self.lock(); slot && *slot) (*slot)->HandleShowResult(result);
  });
}

void AdsManager::logShowResult(bc::Log* log, bc::ShowResult result) {
  if (!log) return;
  switch (result) {
    case bc::ShowResult::Failed:
      log->error("The ad failed to be shown.");
      break;
    case bc::ShowResult::Skipped:
      log->info("The ad was skipped before reaching the end.");
      break;
    case bc::ShowResult::Finished:
      log->info("The ad was successfully shown.");
      break;
  }
}

void AdsManager::HandleShowResult(bc::ShowResult result) {
  if (result != bc::ShowResult::Finished) return;
  // A copy: the action may start another video and replace the stored one.
  const auto action = mActionListener;
  if (action) action();
}
