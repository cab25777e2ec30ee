// Easing curves for tweens.
//
// ease(e, t) maps a tween's time fraction t to the fraction of the way travelled. t is clamped to
// [0, 1]; every curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so a finished tween lands on
// its target. Back, Elastic and Spring overshoot in between (results outside [0, 1]).
// The curves are the classic Penner set; Spring is a damped wobble that settles on 1.
//
// easeFromName accepts the spellings tween libraries use, case-insensitively, with or without the
// "ease" prefix: "linear", "easeInOutQuad", "easeOutExpo", "InSine", "spring".
#pragma once

#include <optional>
#include <string_view>

namespace bc {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  InElastic,
  OutElastic,
  InOutElastic,
  Spring,
};

float ease(Ease e, float t);

std::optional<Ease> easeFromName(std::string_view name);

}  // namespace bc
