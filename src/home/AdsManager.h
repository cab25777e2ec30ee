// The rewarded-ad adapter: the one user of the platform's ads service. It initialises the
// service at creation and shows the "rewardedVideo" placement; the caller's action runs only
// after a Finished result, later, on the main thread. Not ready: nothing at all. Every result is
// logged (failed, skipped, finished), also one that arrives after this adapter's scene is gone;
// such a late result pays nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"

class AdsManager : public bc::Behaviour {
 public:
  static inline AdsManager* instance = nullptr;

  std::function<void()> mActionListener;
  std::string gameId;  // the product's identifier at the ads service
  bool testMode = false;

  static constexpr const char* kPlacement = "rewardedVideo";

  static void describe(bc::Fields<AdsManager>& f);

  AdsManager();
  ~AdsManager() override;
  void onCreate() override;

  void ShowRewardedAd(std::function<void()> listener);

 private:
  void HandleShowResult(bc::ShowResult result);
  static void logShowResult(bc::Log* log, bc::ShowResult result);

  // Result callbacks hold this weakly: the ads service outlives every scene.
  std::shared_ptr<AdsManager*> alive_;
};
