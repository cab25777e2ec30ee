#include "platform/ads/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

namespace bc {

// Rides on the overlay's root: its destruction (the overlay destroyed by anyone, or its World
// torn down) is how DesktopAds learns that the video can no longer finish.
class DesktopAds::OverlayLink : public Component {
 public:
  DesktopAds* owner = nullptr;
  std::uint64_t token = 0;
  ~OverlayLink() override {
    if (owner) owner->overlayGone(token);
  }
};

namespace {

Object& uiObject(World& world, const char* name, Object& parent, Vec2 size, Vec2 position) {
  Object& o = world.createObject(name, &parent);
  o.add<RectTransform>().setSizeDelta(size);
  o.setLocalPosition(Vec3(position, 0));
  return o;
}

UiImage& panel(World& world, const char* name, Object& parent, Vec2 size, Vec2 position,
               Color color) {
  UiImage& image = uiObject(world, name, parent, size, position).add<UiImage>();
  image.color = color;
  return image;
}

Text& label(World& world, const char* name, Object& parent, Vec2 size, Vec2 position,
            std::string text, int fontSize, Color color) {
  Text& t = uiObject(world, name, parent, size, position).add<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.color = color;
  t.wrap = false;
  return t;
}

}  // namespace

DesktopAds::DesktopAds(double videoSeconds) : videoSeconds_(videoSeconds) {}

DesktopAds::~DesktopAds() {
  // The overlay may outlive this service when the app tears down in another order.
  detachOverlay();
}

void DesktopAds::initialize(const std::string&, bool) {
  // A local video needs no account: the game id and test mode only matter to a real network.
  initialized_ = true;
}

bool DesktopAds::isReady(const std::string&) const {
  return initialized_ && world_ != nullptr && !showing();
}

void DesktopAds::show(const std::string& placement, std::function<void(ShowResult)> onResult) {
  if (!isReady(placement)) {
    pending_.push_back({std::move(onResult), ShowResult::Failed});
    return;
  }
  onResult_ = std::move(onResult);
  elapsed_ = 0;
  ++token_;
  buildOverlay(*world_);
}

void DesktopAds::update(double dt) {
  if (showing()) {
    elapsed_ += dt;
    const double left = videoSeconds_ - elapsed_;
    if (left <= 1e-9)
      finish(ShowResult::Finished);
    else
      setCountdown(static_cast<int>(std::ceil(left - 1e-9)));
    if (progress_ && videoSeconds_ > 0)
      progress_->fillAmount = static_cast<float>(std::min(elapsed_ / videoSeconds_, 1.0));
  }
  if (pending_.empty()) return;
  // Callbacks may show again: that show's result waits in pending_ for a later update.
  due_.swap(pending_);
  for (auto& p : due_)
    if (p.onResult) p.onResult(p.result);
  due_.clear();
}

void DesktopAds::setWorld(World* world) {
  if (world == world_) return;
  if (showing()) {
    // The overlay goes down with the old scene; nothing of it is touched after this.
    pending_.push_back({std::move(onResult_), ShowResult::Failed});
    onResult_ = nullptr;
    detachOverlay();
  }
  world_ = world;
}

void DesktopAds::finish(ShowResult result) {
  if (!showing()) return;
  pending_.push_back({std::move(onResult_), result});
  onResult_ = nullptr;
  overlay_->destroy();
  detachOverlay();
}

void DesktopAds::overlayGone(std::uint64_t token) {
  if (token != token_ || !showing()) return;
  link_ = nullptr;  // being destroyed right now
  skip_ = nullptr;
  pending_.push_back({std::move(onResult_), ShowResult::Failed});
  onResult_ = nullptr;
  detachOverlay();
}

void DesktopAds::detachOverlay() {
  if (link_) link_->owner = nullptr;
  if (skip_) skip_->removeAllListeners();
  link_ = nullptr;
  skip_ = nullptr;
  countdown_ = nullptr;
  progress_ = nullptr;
  overlay_ = nullptr;
  shownSeconds_ = -1;
}

void DesktopAds::setCountdown(int seconds) {
  if (seconds == shownSeconds_ || !countdown_) return;
  shownSeconds_ = seconds;
  countdown_->text = "奖励视频 " + std::to_string(seconds) + " 秒";
}

void DesktopAds::buildReel(World& w, Object& root) {
  if (showcase_.empty()) return;
  const auto n = static_cast<int>(showcase_.size());
  Object& reel = uiObject(w, kReelName, root, {1080, 800}, {0, 40});
  // The first item again at the end, so the strip wraps round without a jump.
  for (int i = 0; i <= n; ++i) {
    const ShowcaseItem& item = showcase_[static_cast<size_t>(i % n)];
    const std::string name = "Item" + std::to_string(i);
    Object& slot = uiObject(w, name.c_str(), reel, {600, 600}, {kShowcaseStep * i, 60});
    UiImage& cover = slot.add<UiImage>();
    cover.sprite = item.picture;
    cover.raycastTarget = false;
    label(w, "Title", slot, {700, 100}, {0, -370}, item.title, 64, Color{1, 1, 1, 1});
  }
  // Each item is held centred, then glides to the next in the last third of its turn.
  w.tweens().value(reel, 0, static_cast<float>(n),
                   {.time = kShowcaseHold * static_cast<float>(n),
                    .ease = Ease::Linear,
                    .loop = Loop::Loop,
                    .onUpdate = [&reel](float v) {
                      const float turn = std::floor(v);
                      const float glide = std::clamp((v - turn - 0.65f) / 0.35f, 0.0f, 1.0f);
                      const float eased = glide * glide * (3 - 2 * glide);
                      Vec3 p = reel.localPosition();
                      p.x = -kShowcaseStep * (turn + eased);
                      reel.setLocalPosition(p);
                    }});
  // Two beats a second, like the stages' music at 120 BPM.
  w.tweens().scale(reel, Vec3(1.04f),
                   {.time = 0.25f, .ease = Ease::OutQuad, .loop = Loop::PingPong});
}

void DesktopAds::buildOverlay(World& w) {
  const Color white{1, 1, 1, 1};
  Object& root = w.createObject(kOverlayName);
  root.add<Canvas>().sortOrder = kSortOrder;
  link_ = &root.add<OverlayLink>();
  link_->owner = this;
  link_->token = token_;
  overlay_ = &root;

  // The backdrop covers the whole canvas and takes every click meant for the game below.
  UiImage& backdrop =
      panel(w, "Backdrop", root, Vec2(0), Vec2(0), Color{0.03f, 0.03f, 0.08f, 0.96f});
  auto& backdropRect = *backdrop.object().get<RectTransform>();
  backdropRect.setAnchors(Vec2(0), Vec2(1));

  // The promotion: the game's name, what it is about, and its stages gliding past.
  label(w, "Title", root, {900, 180}, {0, 640}, "Beatcar", 130, Color{1.0f, 0.82f, 0.25f, 1});
  label(w, "Slogan", root, {1000, 90}, {0, 500}, "踩准节拍转弯，一路冲向终点！", 52, white);
  buildReel(w, root);
  label(w, "Reward", root, {1000, 80}, {0, -560}, "看完视频即可领取奖励", 44,
        Color{0.75f, 0.75f, 0.8f, 1});
  panel(w, "Track", root, {900, 12}, {0, -680}, Color{1, 1, 1, 0.15f});
  progress_ = &panel(w, "Progress", root, {900, 12}, {0, -680}, Color{1.0f, 0.82f, 0.25f, 1});
  progress_->fillMethod = FillMethod::Horizontal;
  progress_->fillAmount = 0;

  countdown_ = &label(w, kCountdownName, root, {420, 90}, {-300, 820}, "", 44, white);
  countdown_->alignment = TextAlign::MiddleLeft;
  shownSeconds_ = -1;
  setCountdown(static_cast<int>(std::ceil(videoSeconds_ - 1e-9)));

  Object& skip = panel(w, kSkipName, root, {200, 90}, {400, 820}, Color{1, 1, 1, 0.18f}).object();
  label(w, "Label", skip, {200, 90}, {0, 0}, "跳过", 44, white);
  skip_ = &skip.add<Button>();
  skip_->addListener([this, token = token_] {
    if (token == token_) finish(ShowResult::Skipped);
  });
}

}  // namespace bc
