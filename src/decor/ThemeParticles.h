// ThemeParticles: the stage's weather (petals, snow, spray, embers, sparks, stars) around the car.
// Every child of this object is one particle, placed by the stage builder. A particle drifts by
// `velocity`, sways sideways by `sway` (units, a slow wave of its own phase) and turns by `spin`
// degrees a second; one that leaves the box of half size `extent` around `follow` comes in again
// on the opposite side, so the car always runs through the same weather. The player's
// "减少动态效果" setting hides them.
//
// Nothing but drawing reads a particle, so the weather is a function of its own clock (the time
// it has run) and the particles are placed only before a frame is drawn: a frame nobody sees costs
// nothing but the clock, and a run that skips frames shows the same weather as one drawing all.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/object/object.h"
#include "platform/scene/fields.h"

class ThemeParticles : public bc::Behaviour {
 public:
  bc::Object* follow = nullptr;
  bc::Vec3 extent{14, 8, 14};
  bc::Vec3 velocity{0, -1.5f, 0};
  float sway = 0.5f;
  float spin = 90;

  static void describe(bc::Fields<ThemeParticles>& f);
  void onCreate() override;
  void onUpdate() override;
  void onBeforeDraw() override;

  // `p` brought into the box of half size `extent` around `centre` by whole box widths.
  static bc::Vec3 wrap(glm::dvec3 p, bc::Vec3 centre, bc::Vec3 extent);
  // The sideways sway a particle of phase `phase` has gathered after `t` seconds.
  float swayAfter(double t, float phase) const;
  // The turn every particle has made after `t` seconds, on its own axes.
  bc::Quat turnAfter(double t) const;

 private:
  struct Start {
    bc::Vec3 position;  // world position when the weather began
    bc::Quat rotation;  // local rotation then
    float phase;        // of its sway
  };
  std::vector<Start> start_;
  double clock_ = 0;
};
