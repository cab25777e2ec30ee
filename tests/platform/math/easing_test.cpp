/*
 * Checks the easing curves and their lookup by name: exact end points, known mid-curve values,
 * mirror symmetry, overshoot and accepted spellings. The end-point test walks the whole enum
 * through allEases(), while the symmetry test walks kFamilies, which holds neither Linear nor
 * Spring. Traces and messages carry the enum value, time or name, so a failure inside a loop can
 * be tied to its curve.
 */
#include "platform/math/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace bc {
namespace {

// Relies on the enumerators running from 0 without gaps and on Spring being the last; a curve
// added after Spring would not be visited.
std::vector<Ease> allEases() {
  std::vector<Ease> all;
  for (int i = 0; i <= static_cast<int>(Ease::Spring); ++i) all.push_back(static_cast<Ease>(i));
  return all;
}

// In, Out and InOut of each family, in enum order.
constexpr Ease kFamilies[][3] = {
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
};

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndIsContinuousThere) {
  for (Ease e : allEases()) {
    SCOPED_TRACE(static_cast<int>(e));
    // The ends are compared exactly, with no tolerance, so a formula that only comes close to 0 or
    // 1 there does not pass.
    EXPECT_EQ(ease(e, 0.0f), 0.0f);
    EXPECT_EQ(ease(e, 1.0f), 1.0f);
    // Pinning the ends must not hide a jump right next to them.
    EXPECT_NEAR(ease(e, 1e-6f), 0.0f, 0.01f);
    // Floats just below 1 lie about 6e-8 apart, so this argument does not round to 1 and test the
    // pinned end twice.
    EXPECT_NEAR(ease(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    // Out-of-range time clamps.
    EXPECT_EQ(ease(e, -0.5f), 0.0f);
    EXPECT_EQ(ease(e, 1.5f), 1.0f);
    // NaN compares false with everything, so a plain pair of range checks would let it through;
    // the expected result is the start value.
    EXPECT_EQ(ease(e, std::nanf("")), 0.0f);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease e;
    float t;
    float expected;
  };
  // The values follow from the usual formulas. InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and
  // OutBounce at 1 / 2.75 is the end of its first arc, where 7.5625 * t * t reaches 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.6f, 0.2f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::OutElastic, 0.075f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.e));
    EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f);
  }
}

TEST(Ease, InIsOutMirroredAndInOutIsSymmetric) {
  for (const auto& family : kFamilies) {
    const Ease in = family[0], out = family[1], inOut = family[2];
    SCOPED_TRACE(static_cast<int>(in));
    EXPECT_NEAR(ease(inOut, 0.5f), 0.5f, 1e-5f);
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
      // For InQuad at t = 0.25 both sides are 0.0625, the right one as 1 - 0.9375.
      EXPECT_NEAR(ease(in, t), 1.0f - ease(out, 1.0f - t), 1e-4f) << "t=" << t;
      EXPECT_NEAR(ease(inOut, t), 1.0f - ease(inOut, 1.0f - t), 1e-4f) << "t=" << t;
      // The first half of InOut is In played at double speed, at half height (Back and Elastic
      // use a wider overshoot or period for InOut).
      const bool ownShape = in == Ease::InBack || in == Ease::InElastic;
      if (t < 0.5f && !ownShape) {
        EXPECT_NEAR(ease(inOut, t), 0.5f * ease(in, 2 * t), 1e-4f) << "t=" << t;
      }
    }
  }
}

TEST(Ease, OvershootingCurvesLeaveTheUnitRangeAndSpringSettles) {
  EXPECT_LT(ease(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(ease(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(ease(Ease::OutElastic, 0.1f), 1.0f);
  float highest = 0;
  // Searches for the peak over the whole run, so the test does not depend on when Spring
  // overshoots.
  for (float t = 0; t <= 1.0f; t += 0.01f) highest = std::max(highest, ease(Ease::Spring, t));
  EXPECT_GT(highest, 1.0f);
  EXPECT_NEAR(ease(Ease::Spring, 0.95f), 1.0f, 0.02f);
}

TEST(EaseFromName, TweenLibrarySpellings) {
  // Case is ignored and the "ease" prefix is optional.
  const std::pair<std::string, Ease> known[] = {
      {"linear", Ease::Linear},       {"easeInOutQuad", Ease::InOutQuad},
      {"easeOutExpo", Ease::OutExpo}, {"easeInSine", Ease::InSine},
      {"spring", Ease::Spring},       {"EaseOutBounce", Ease::OutBounce},
      {"InOutBack", Ease::InOutBack}, {"easeinoutelastic", Ease::InOutElastic},
      {"easeInQuint", Ease::InQuint}, {"easeOutCirc", Ease::OutCirc},
      {"Linear", Ease::Linear},       {"easeInOutCubic", Ease::InOutCubic},
  };
  for (const auto& [name, e] : known) {
    ASSERT_TRUE(easeFromName(name).has_value()) << name;
    EXPECT_EQ(*easeFromName(name), e) << name;
  }
  // A direction without a family, a family without a direction, and stray characters at either end
  // must all be refused.
  for (const char* bad : {"", "ease", "easeIn", "quad", "punch", "easeInOutQuadX", " linear"}) {
    EXPECT_FALSE(easeFromName(bad).has_value()) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace bc
