/*
 * Maps a time fraction to a progress fraction along a chosen curve, and finds curves by name.
 * ease() settles both ends and NaN itself, then hands the open interval to curve(), which computes
 * the bounce family through outBounce(). easeFromName() strips an optional prefix and scans
 * kNames, so a new curve needs an enumerator, a case in curve() and a table entry.
 */
#include "platform/math/easing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace bc {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas with the same steepness. Since n equals d squared, the first reaches 1 at t =
// 1/d; the later ones are shifted and raised so that neighbours meet at 1 too. For t = 0.5 the
// second applies: t - 1.5/d is about -0.045, giving 0.0156 + 0.75 = 0.7656.
float outBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Curves that are not symmetric pairs of a simpler one. t is strictly inside (0, 1) here.
float curve(Ease e, float t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // In the power curves the factor of each InOut form makes both halves meet at 0.5: here 2 *
      // 0.25, and for the fifth power 16 / 32. The second half is the first one turned around the
      // midpoint.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * std::pow(1 - t, 3.0f);
    case Ease::InQuart:
      return std::pow(t, 4.0f);
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - 8 * std::pow(1 - t, 4.0f);
    case Ease::InQuint:
      return std::pow(t, 5.0f);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - 16 * std::pow(1 - t, 5.0f);
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(kPi * t));
    case Ease::InExpo:
      // Gives about 0.001 near t = 0 rather than 0, which is why ease() pins the ends.
      return std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, 10 - 20 * t);
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (1 - t) * (1 - t));
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                      : 0.5f * (1 + std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)));
    case Ease::InBack:
      // Negative until t = kBack / (kBack + 1), about 0.63, so the value first moves backwards.
      // OutBack is the same curve mirrored, and passes 1 before returning.
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InOutBack: {
      const float u = 2 * t;
      if (u < 1) return 0.5f * u * u * ((kBackInOut + 1) * u - kBackInOut);
      const float v = u - 2;
      return 0.5f * (v * v * ((kBackInOut + 1) * v + kBackInOut) + 2);
    }
    case Ease::InBounce:
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      // Each half runs a bounce at double speed and half height: t = 0.25 gives 0.5 * (1 -
      // outBounce(0.5)), about 0.117.
      return t < 0.5f ? 0.5f * (1 - outBounce(1 - 2 * t)) : 0.5f * (1 + outBounce(2 * t - 1));
    case Ease::InElastic: {
      constexpr float p = 0.3f;
      const float u = t - 1;
      // The quarter-period shift p / 4 puts the sine at -1 when u reaches 0, so the growing wave
      // ends exactly at its peak, 1.
      return -std::pow(2.0f, 10 * u) * std::sin((u - p / 4) * (2 * kPi) / p);
    }
    case Ease::OutElastic: {
      constexpr float p = 0.3f;
      return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * kPi) / p) + 1;
    }
    case Ease::InOutElastic: {
      constexpr float p = 0.3f * 1.5f;
      const float u = 2 * t - 1;
      // At u = 0 the wave is -1, so both branches give 0.5 and join without a jump.
      const float wave = std::sin((u - p / 4) * (2 * kPi) / p);
      if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * wave;
      return 0.5f * std::pow(2.0f, -10 * u) * wave + 1;
    }
    case Ease::Spring:
      // The sine speeds up with t while pow(1 - t, 2.2) fades it out, and the last factor falls
      // from 2.2 to 1, so the whole settles on 1. The fractional power needs 1 - t to be positive,
      // which the range of t ensures.
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
             (1 + 1.2f * (1 - t));
  }
  // Reached only by a value that is no enumerator, which is then treated as linear.
  return t;
}

// Keys must be lower case and lack the "ease" prefix, because only the caller's text is
// normalised. The array size has to follow the number of entries.
constexpr std::array<std::pair<std::string_view, Ease>, 32> kNames{{
    {"linear", Ease::Linear},
    {"inquad", Ease::InQuad},
    {"outquad", Ease::OutQuad},
    {"inoutquad", Ease::InOutQuad},
    {"incubic", Ease::InCubic},
    {"outcubic", Ease::OutCubic},
    {"inoutcubic", Ease::InOutCubic},
    {"inquart", Ease::InQuart},
    {"outquart", Ease::OutQuart},
    {"inoutquart", Ease::InOutQuart},
    {"inquint", Ease::InQuint},
    {"outquint", Ease::OutQuint},
    {"inoutquint", Ease::InOutQuint},
    {"insine", Ease::InSine},
    {"outsine", Ease::OutSine},
    {"inoutsine", Ease::InOutSine},
    {"inexpo", Ease::InExpo},
    {"outexpo", Ease::OutExpo},
    {"inoutexpo", Ease::InOutExpo},
    {"incirc", Ease::InCirc},
    {"outcirc", Ease::OutCirc},
    {"inoutcirc", Ease::InOutCirc},
    {"inback", Ease::InBack},
    {"outback", Ease::OutBack},
    {"inoutback", Ease::InOutBack},
    {"inbounce", Ease::InBounce},
    {"outbounce", Ease::OutBounce},
    {"inoutbounce", Ease::InOutBounce},
    {"inelastic", Ease::InElastic},
    {"outelastic", Ease::OutElastic},
    {"inoutelastic", Ease::InOutElastic},
    {"spring", Ease::Spring},
}};

bool equalsIgnoreCase(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

float ease(Ease e, float t) {
  // Pinned ends: several curves (Expo, Elastic, Back) only approach 0 or 1 in float arithmetic.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return curve(e, t);
}

std::optional<Ease> easeFromName(std::string_view name) {
  // "easeInOutQuad" becomes "InOutQuad" and matches "inoutquad". A bare "ease" is left whole and
  // matches nothing.
  if (name.size() > 4 && equalsIgnoreCase(name.substr(0, 4), "ease")) name.remove_prefix(4);
  for (const auto& [key, value] : kNames) {
    if (equalsIgnoreCase(name, key)) return value;
  }
  return std::nullopt;
}

}  // namespace bc
