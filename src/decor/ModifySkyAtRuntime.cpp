/*
 * Recolours two groups of sky colour keys each frame with a hue taken from the clock. onCreate
 * looks for the sky controller once, and without one onUpdate does nothing. Otherwise the hue
 * becomes an RGB colour, goes into both groups, and a redraw follows.
 */
#include "decor/ModifySkyAtRuntime.h"

#include <cmath>
#include <string>

#include "platform/scene/world.h"

namespace {

// Standard HSV to RGB, h in [0, 1).
bc::Color hsvToRgb(float h, float s, float v) {
  const float c = v * s;
  const float hp = h * 6;
  const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
  const float m = v - c;
  bc::Vec3 rgb;
  // The whole part of hp picks one of six hue sectors. For h = 0.25 and s = v = 0.8, c is 0.64, hp
  // 1.5, x 0.32 and m 0.16, so case 1 gives (0.48, 0.8, 0.16). The remainder sends an h rounded up
  // to 1 back to case 0.
  switch (static_cast<int>(hp) % 6) {
    case 0:
      rgb = {c, x, 0};
      break;
    case 1:
      rgb = {x, c, 0};
      break;
    case 2:
      rgb = {0, c, x};
      break;
    case 3:
      rgb = {0, x, c};
      break;
    case 4:
      rgb = {x, 0, c};
      break;
    default:
      rgb = {c, 0, x};
      break;
  }
  return {rgb.r + m, rgb.g + m, rgb.b + m, 1};
}

// Made once: the group names are too long for a short string, and a frame must not allocate.
const std::string& middleGroup() {
  static const std::string name = "SkyMiddleColorKey";
  return name;
}
const std::string& upperGroup() {
  static const std::string name = "SkyUpperColorKey";
  return name;
}

// Changes the first key alone; a missing or empty group is skipped.
void setFirstKey(bc::SkyProfile& profile, const std::string& group, bc::Color color) {
  if (bc::SkyColorGroup* g = profile.group(group); g && !g->keys.empty()) g->keys[0].color = color;
}

}  // namespace

void ModifySkyAtRuntime::describe(bc::Fields<ModifySkyAtRuntime>& f) {
  f("speed", &ModifySkyAtRuntime::speed);
}

void ModifySkyAtRuntime::onCreate() {
  sky_ = object().get<bc::SkyController>();
  if (sky_) return;
  if (auto* world = dynamic_cast<bc::World*>(&host()))
    for (auto& root : world->roots())
      if ((sky_ = root->getInChildren<bc::SkyController>())) return;
}

void ModifySkyAtRuntime::onUpdate() {
  if (!sky_) return;
  const double cycles = time().sinceLoad * speed;
  // Subtracting the floor keeps the fraction, also for a negative speed: 10 seconds at 0.15 make
  // 1.5 cycles and hue 0.5.
  const auto hue = static_cast<float>(cycles - std::floor(cycles));
  const bc::Color color = hsvToRgb(hue, 0.8f, 0.8f);
  bc::SkyProfile& profile = sky_->currentProfile();
  setFirstKey(profile, middleGroup(), color);
  setFirstKey(profile, upperGroup(), color);
  sky_->redraw();
}
