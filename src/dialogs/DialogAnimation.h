// How every dialog opens and closes: its panel grows to (1, 1, 1) in 0.4 s and shrinks to
// (0, 0, 0) in the dialog's close time, after which the dialog hides its page. Both tweens take
// the tween service's defaults otherwise (easeOutExpo, no delay, no loop).
#pragma once

#include <functional>

#include "platform/math/vec.h"
#include "platform/tween/tween.h"

// A prepared scale tween: target scale and options.
struct ScaleAniArgs {
  bc::Vec3 scale{1};
  bc::TweenOptions options;
};

ScaleAniArgs makeOpenAniArgs();
ScaleAniArgs makeCloseAniArgs(float closeTime, std::function<void()> onComplete);
// Starts the tween on `panel`; nothing without a panel.
void playScaleAni(bc::TweenService& tweens, bc::Object* panel, const ScaleAniArgs& args);
