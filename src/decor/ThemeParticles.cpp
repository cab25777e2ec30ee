#include "decor/ThemeParticles.h"

#include <cmath>

#include "core/SavedData.h"
#include "platform/object/services.h"

void ThemeParticles::describe(bc::Fields<ThemeParticles>& f) {
  f("follow", &ThemeParticles::follow)("extent", &ThemeParticles::extent)(
      "velocity", &ThemeParticles::velocity)("sway", &ThemeParticles::sway)("spin",
                                                                            &ThemeParticles::spin);
}

void ThemeParticles::onCreate() {
  if (reduceMotion(services().prefs)) {
    object().setActive(false);
    return;
  }
  // Each particle sways on a phase of its own, spread by the golden angle.
  for (size_t i = 0; i < object().children().size(); ++i)
    phase_.push_back(std::fmod(static_cast<float>(i) * 2.39996f, 6.28319f));
}

bc::Vec3 ThemeParticles::wrap(bc::Vec3 p, bc::Vec3 centre, bc::Vec3 extent) {
  for (int a = 0; a < 3; ++a) {
    if (extent[a] <= 0) continue;
    const float span = 2 * extent[a];
    const float d = p[a] - centre[a] + extent[a];
    p[a] = centre[a] - extent[a] + (d - span * std::floor(d / span));
  }
  return p;
}

void ThemeParticles::onUpdate() {
  const float dt = deltaTime();
  const auto t = static_cast<float>(time().sinceLoad);
  const bc::Vec3 centre = follow ? follow->position() : object().position();
  const auto& children = object().children();
  // Every particle turns by the same amount this frame: one rotation for all of them.
  const bc::Quat turn = bc::eulerToQuat({spin * 0.7f * dt, spin * dt, 0});
  for (size_t i = 0; i < children.size() && i < phase_.size(); ++i) {
    bc::Object& p = *children[i];
    const float w = std::cos(t * 1.3f + phase_[i]) * sway;
    const bc::Vec3 drift = velocity * dt + bc::Vec3(w, 0, -w) * dt;
    p.setPosition(wrap(p.position() + drift, centre, extent));
    if (spin != 0) p.setLocalRotation(p.localRotation() * turn);  // as rotateLocal() turns
  }
}
