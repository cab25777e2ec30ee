// Rewarded video ads.
//
// initialize(gameId, testMode); isReady(placement); show(placement, onResult). The result is
// delivered on the main thread in a later frame than show() (never inside it): Finished when the
// video ran out, Skipped when the player skipped it, Failed when it could not be shown.
// setShowcase() hands over what a local video shows; it keeps the pictures alive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace bc {

enum class ShowResult { Failed, Skipped, Finished };

// What a local stand-in for a video may play: the game's own pictures (a stage's cover) and
// their titles.
struct ShowcaseItem {
  std::shared_ptr<const Picture> picture;
  std::string title;
};

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isReady(const std::string& placement) const = 0;
  virtual void show(const std::string& placement, std::function<void(ShowResult)> onResult) = 0;
  // Called once per frame by the app loop; delivers pending results.
  virtual void update(double dt) = 0;
  // The game's showcase, for services that play their own video; a real network ignores it.
  virtual void setShowcase(std::vector<ShowcaseItem> items) { (void)items; }
};

}  // namespace bc
