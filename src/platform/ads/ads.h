// Rewarded video ads.
//
// initialize(gameId, testMode); isReady(placement); show(placement, onResult). The result is
// delivered on the main thread in a later frame than show() (never inside it): Finished when the
// video ran out, Skipped when the player skipped it, Failed when it could not be shown.
#pragma once

#include <functional>
#include <string>

namespace bc {

enum class ShowResult { Failed, Skipped, Finished };

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isReady(const std::string& placement) const = 0;
  virtual void show(const std::string& placement, std::function<void(ShowResult)> onResult) = 0;
  // Called once per frame by the app loop; delivers pending results.
  virtual void update(double dt) = 0;
};

}  // namespace bc
