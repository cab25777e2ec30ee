/*
 * Fixes the outcome of a show when it is requested and leaves update() to decide only when it is
 * delivered.
 */
#include "platform/ads/scripted_ads.h"

#include <cstddef>

namespace bc {

void ScriptedAds::initialize(const std::string& gameId, bool testMode) {
  initialized_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
}

bool ScriptedAds::isReady(const std::string&) const {
  return initialized_ && ready_;
}

void ScriptedAds::show(const std::string& placement, std::function<void(ShowResult)> onResult) {
  shown_.push_back(placement);
  ShowResult result = ShowResult::Failed;
  if (isReady(placement)) {
    result = defaultResult_;
    if (!queue_.empty()) {
      result = queue_.front();
      queue_.pop_front();
    }
  }
  pending_.push_back({std::move(onResult), result});
}

void ScriptedAds::update(double dt) {
  if (pending_.empty()) return;
  due_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    p.waited += dt;
    // The margin absorbs rounding: ten updates of 0.1 sum to just under 1.0 and still meet a delay
    // of 1.
    if (p.waited + 1e-9 >= delay_) {
      due_.push_back(std::move(p));
    } else {
      // Shows still waiting are packed to the front in order; the index test avoids moving an
      // element onto itself.
      if (kept != i) pending_[kept] = std::move(p);
      ++kept;
    }
  }
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
  // Shows made by these callbacks land in pending_ and wait for a later update.
  for (auto& p : due_)
    if (p.onResult) p.onResult(p.result);
  due_.clear();
}

}  // namespace bc
