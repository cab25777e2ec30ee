/*
 * Turns the current music time into a brightness and adds it to the emission of the floor tiles.
 * onCreate gathers the tile renderers and their starting emissions in two parallel lists; before a
 * drawn frame, glowAt gives the glow, which is rounded and written only when it has changed.
 */
#include "decor/BeatPulse.h"

#include <algorithm>

#include "core/SavedData.h"
#include "platform/object/services.h"
#include "platform/prefs/prefs.h"

void BeatPulse::describe(bc::Fields<BeatPulse>& f) {
  f("music", &BeatPulse::music)("times", &BeatPulse::times)("color", &BeatPulse::color)(
      "fade", &BeatPulse::fade);
}

void BeatPulse::onCreate() {
  if (reduceMotion(services().prefs)) {
    setEnabled(false);
    return;
  }
  for (const auto& child : object().children())
    if (child->tag() == "Floor")
      if (auto* r = child->get<bc::MeshRenderer>()) {
        tiles_.push_back(r);
        base_.push_back(r->material.emission);
      }
}

float BeatPulse::glowAt(double t) const {
  if (times.empty() || fade <= 0) return 0;
  // The last beat at or before t.
  const auto it = std::upper_bound(times.begin(), times.end(), static_cast<float>(t));
  if (it == times.begin()) return 0;
  // With fade 0.3, a beat at 2.0 and t at 2.15, since is 0.15 and the glow 0.5.
  const float since = static_cast<float>(t) - *(it - 1);
  return std::clamp(1 - since / fade, 0.0f, 1.0f);
}

void BeatPulse::onBeforeDraw() {
  if (!music || !music->isPlaying()) return;
  // Steps of 1/32 are finer than the eye sees and spare most frames the walk over the tiles.
  const float glow = std::round(glowAt(music->time()) * 32) / 32;
  if (glow == shown_) return;
  shown_ = glow;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const bc::Color& b = base_[i];
    // Built from the stored base, so the glow never piles up between frames.
    tiles_[i]->material.emission = {b.r + color.r * glow, b.g + color.g * glow,
                                    b.b + color.b * glow, 1};
  }
}
