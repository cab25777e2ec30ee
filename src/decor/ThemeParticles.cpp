#include "decor/ThemeParticles.h"

#include <cmath>

#include "core/SavedData.h"
#include "platform/object/services.h"

namespace {
constexpr double kSwayRate = 1.3;  // radians a second of every particle's sway wave
}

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
  const auto& children = object().children();
  start_.reserve(children.size());
  for (size_t i = 0; i < children.size(); ++i)
    start_.push_back({children[i]->position(), children[i]->localRotation(),
                      std::fmod(static_cast<float>(i) * 2.39996f, 6.28319f)});
}

bc::Vec3 ThemeParticles::wrap(glm::dvec3 p, bc::Vec3 centre, bc::Vec3 extent) {
  // In double: a particle's unwrapped path grows with the run, its place in the box must not blur.
  for (int a = 0; a < 3; ++a) {
    if (extent[a] <= 0) continue;
    const double span = 2.0 * extent[a];
    const double d = p[a] - centre[a] + extent[a];
    p[a] = centre[a] - extent[a] + (d - span * std::floor(d / span));
  }
  return bc::Vec3(p);
}

float ThemeParticles::swayAfter(double t, float phase) const {
  // The integral of sway * cos(rate * s + phase) from 0 to t.
  return static_cast<float>(sway / kSwayRate *
                            (std::sin(kSwayRate * t + phase) - std::sin(double(phase))));
}

bc::Quat ThemeParticles::turnAfter(double t) const {
  // A steady turn of `spin` degrees a second about the particle's y axis and 0.7 of it about x.
  const glm::dvec3 rate = glm::radians(double(spin)) * glm::dvec3(0.7, 1, 0);
  const double speed = glm::length(rate);
  if (speed == 0) return {1, 0, 0, 0};
  const double angle = std::fmod(speed * t, 4 * glm::pi<double>());
  return bc::Quat(glm::angleAxis(angle, rate / speed));
}

void ThemeParticles::onUpdate() {
  clock_ += time().dt;
}

void ThemeParticles::onBeforeDraw() {
  const bc::Vec3 centre = follow ? follow->position() : object().position();
  const bc::Mat4& toLocal = object().worldToLocal();
  const glm::dvec3 fall = glm::dvec3(velocity) * clock_;
  const bc::Quat turn = turnAfter(clock_);
  const auto& children = object().children();
  for (size_t i = 0; i < children.size() && i < start_.size(); ++i) {
    bc::Object& p = *children[i];
    const Start& s = start_[i];
    const double w = swayAfter(clock_, s.phase);
    const bc::Vec3 at = wrap(glm::dvec3(s.position) + fall + glm::dvec3(w, 0, -w), centre, extent);
    p.setLocalPosition(bc::Vec3(toLocal * bc::Vec4(at, 1)));
    if (spin != 0) p.setLocalRotation(s.rotation * turn);
  }
}
