// BeatPulse: the road glows on the stage's beats. On each time of `times` (music seconds, from the
// stage builder's beat grid) every floor tile below this object lights up in `color` and fades out
// over `fade` seconds; only drawing reads the glow, so it is set for drawn frames only. The
// player's "减少动态效果" setting turns it off.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class BeatPulse : public bc::Behaviour {
 public:
  bc::AudioSource* music = nullptr;
  std::vector<float> times;  // ascending music times of the beats that pulse
  bc::Color color{0.3f, 0.3f, 0.3f, 1};
  float fade = 0.3f;

  static void describe(bc::Fields<BeatPulse>& f);
  void onCreate() override;
  void onBeforeDraw() override;

  // The glow (0..1) at music time t: 1 on a beat, falling linearly to 0 after `fade` seconds.
  float glowAt(double t) const;

 private:
  std::vector<bc::MeshRenderer*> tiles_;
  std::vector<bc::Color> base_;  // each tile's own emission
  float shown_ = -1;
};
