// ScriptedAds: the ads service of headless runs and tests. No window, no video: results come from
// a script.
//
// initialize() records its arguments; until it is called nothing is ready and every show fails.
// After it, isReady() answers setReady() (default true) for every placement. show() records the
// placement and resolves to the next queued result, or to the default result (Finished) when the
// queue is empty; a show that is not ready resolves to Failed without using the queue.
// Results are delivered by update(), never inside show(): by the first update() after the show at
// which the dt summed over the updates since the show reaches setDelay() (default 0: the next
// update), so with the app loop the callback runs at the start of a later frame. A callback may
// show again; that show resolves at a later update.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace bc {

class ScriptedAds : public AdsService {
 public:
  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placement) const override;
  void show(const std::string& placement, std::function<void(ShowResult)> onResult) override;
  void update(double dt) override;

  // --- the script ---
  void setReady(bool ready) { ready_ = ready; }
  void queueResult(ShowResult r) { queue_.push_back(r); }
  void setDefaultResult(ShowResult r) { defaultResult_ = r; }
  void setDelay(double seconds) { delay_ = seconds; }

  // --- what happened ---
  bool initialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  // Every placement passed to show(), ready or not, in order.
  const std::vector<std::string>& shown() const { return shown_; }
  // Shows whose result has not been delivered yet.
  size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    std::function<void(ShowResult)> onResult;
    ShowResult result;
    double waited = 0;
  };

  bool initialized_ = false;
  std::string gameId_;
  bool testMode_ = false;
  bool ready_ = true;
  std::deque<ShowResult> queue_;
  ShowResult defaultResult_ = ShowResult::Finished;
  double delay_ = 0;
  std::vector<std::string> shown_;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // reused by update()
};

}  // namespace bc
