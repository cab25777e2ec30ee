#include "dialogs/DialogAnimation.h"

#include "platform/object/object.h"

ScaleAniArgs makeOpenAniArgs() {
  return {.scale = bc::Vec3(1), .options = {.time = 0.4f}};
}

ScaleAniArgs makeCloseAniArgs(float closeTime, std::function<void()> onComplete) {
  return {.scale = bc::Vec3(0),
          .options = {.time = closeTime, .onComplete = std::move(onComplete)}};
}

void playScaleAni(bc::TweenService& tweens, bc::Object* panel, const ScaleAniArgs& args) {
  if (!panel) return;
  // One growth or shrink at a time: a close still running when the dialog opens again would
  // otherwise hide the page the new opening just showed.
  tweens.stop(*panel);
  tweens.scale(*panel, args.scale, args.options);
}
