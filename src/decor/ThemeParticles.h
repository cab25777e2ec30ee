// ThemeParticles: the stage's weather (petals, snow, spray, embers, sparks, stars) around the car.
// Every child of this object is one particle, placed by the stage builder. Each frame a particle
// drifts by `velocity`, sways sideways by `sway` (units, a slow wave of its own phase) and turns by
// `spin` degrees a second; one that leaves the box of half size `extent` around `follow` comes in
// again on the opposite side, so the car always runs through the same weather. The player's
// "减少动态效果" setting hides them.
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

  // `p` brought into the box of half size `extent` around `centre` by whole box widths.
  static bc::Vec3 wrap(bc::Vec3 p, bc::Vec3 centre, bc::Vec3 extent);

 private:
  std::vector<float> phase_;
};
