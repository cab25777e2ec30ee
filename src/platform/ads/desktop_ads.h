// DesktopAds: the ads service of windowed desktop runs, a local stand-in for a rewarded video.
//
// show() puts a full-screen overlay into the current scene: a Canvas root (sort order
// kSortOrder, above the game's UI) with a dark backdrop that takes every click, a short promotion
// of the game: its name, a line about turning on the beat and the showcase the game handed over
// (setShowcase: its stages' covers with their titles) gliding past one after another, each held
// for kShowcaseHold seconds and pulsing on a 120 BPM beat (all tweens; without a showcase only
// the name and the lines show), under a countdown label "奖励视频 N 秒" and a "跳过" button.
//   - the countdown runs out (videoSeconds of update() time) -> Finished
//   - the skip button is clicked                           -> Skipped
//   - the scene changes or the overlay is destroyed        -> Failed
//   - not initialised, no scene, or a video already showing -> isReady false; show() -> Failed
// The overlay removes itself. Every result is delivered by update() (the app loop calls it at the
// start of each frame), never inside show() or a click.
//
// The app tells it the current scene: setWorld(world) on every scene change, or add it to the
// Engine as a FrameSystem, whose worldChanged() does exactly that. The overlay's objects are
// created with the World's own API, so headless tests can drive it with scripted clicks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/app/engine.h"

namespace bc {

class Button;
class Object;
class Text;
class UiImage;
class World;

class DesktopAds : public AdsService, public FrameSystem {
 public:
  static constexpr int kSortOrder = 30000;
  // Object names, for tests and scripted clicks: "/RewardedVideo/Skip".
  static constexpr const char* kOverlayName = "RewardedVideo";
  static constexpr const char* kSkipName = "Skip";
  static constexpr const char* kCountdownName = "Countdown";
  static constexpr const char* kReelName = "Reel";  // the showcase's strip, a child per item
  static constexpr float kShowcaseHold = 1.25f;     // seconds each item is centred
  static constexpr float kShowcaseStep = 720;       // canvas units between items

  explicit DesktopAds(double videoSeconds = 5.0);
  ~DesktopAds() override;
  DesktopAds(const DesktopAds&) = delete;
  DesktopAds& operator=(const DesktopAds&) = delete;

  // AdsService
  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placement) const override;
  void show(const std::string& placement, std::function<void(ShowResult)> onResult) override;
  void update(double dt) override;
  void setShowcase(std::vector<ShowcaseItem> items) override { showcase_ = std::move(items); }

  // The scene the overlay goes into; a change while a video shows fails it.
  void setWorld(World* world);
  // FrameSystem
  void worldChanged(World* world) override { setWorld(world); }

  bool showing() const { return overlay_ != nullptr; }

 private:
  class OverlayLink;
  struct Pending {
    std::function<void(ShowResult)> onResult;
    ShowResult result;
  };

  void buildOverlay(World& world);
  void finish(ShowResult result);
  void overlayGone(std::uint64_t token);
  void detachOverlay();
  void setCountdown(int seconds);
  void buildReel(World& world, Object& root);

  double videoSeconds_;
  std::vector<ShowcaseItem> showcase_;
  bool initialized_ = false;
  World* world_ = nullptr;

  // The video showing now, if any.
  std::function<void(ShowResult)> onResult_;
  Object* overlay_ = nullptr;  // valid while link_ lives: the link dies with the overlay
  OverlayLink* link_ = nullptr;
  Text* countdown_ = nullptr;
  UiImage* progress_ = nullptr;
  Button* skip_ = nullptr;
  double elapsed_ = 0;
  int shownSeconds_ = -1;
  std::uint64_t token_ = 0;  // tells this show from an earlier one in late callbacks

  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // reused by update()
};

}  // namespace bc
