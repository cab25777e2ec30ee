#include "platform/geometry/obb.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/math/euler.h"

namespace bc {
namespace {

const float kRoot2 = std::sqrt(2.0f);

Obb box(Vec3 center, Vec3 half, Vec3 eulerDegrees = Vec3(0.0f)) {
  return {center, half, eulerToQuat(eulerDegrees)};
}

TEST(Obb, BoundsHoldTheCornersTightly) {
  const Aabb turned = box({1, 2, 3}, {1, 1, 1}, {0, 45, 0}).bounds();
  EXPECT_NEAR(turned.min.x, 1 - kRoot2, 1e-5f);
  EXPECT_NEAR(turned.max.z, 3 + kRoot2, 1e-5f);
  EXPECT_NEAR(turned.max.y, 3.0f, 1e-5f);

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  for (int i = 0; i < 50; ++i) {
    const Obb b = box({1, -2, 5}, {0.5f, 2.0f, 1.5f}, {angle(rng), angle(rng), angle(rng)});
    const Aabb a = b.bounds();
    Vec3 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
      const Vec3 sign(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
      const Vec3 corner = b.center + b.rotation * (sign * b.halfExtents);
      lo = glm::min(lo, corner);
      hi = glm::max(hi, corner);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a.min[k], lo[k], 1e-4f);
      EXPECT_NEAR(a.max[k], hi[k], 1e-4f);
    }
  }
}

TEST(Obb, OverlapCases) {
  struct Case {
    const char* name;
    Obb a, b;
    float skin;
    bool expected;
  };
  const Vec3 unit(1, 1, 1);
  const Case cases[] = {
      {"same place", box({0, 0, 0}, unit), box({0, 0, 0}, unit), 0, true},
      {"apart on x", box({0, 0, 0}, unit), box({2.1f, 0, 0}, unit), 0, false},
      {"faces touching", box({0, 0, 0}, unit), box({2, 0, 0}, unit), 0, true},
      {"gap closed by skin", box({0, 0, 0}, unit), box({0, 2.05f, 0}, unit), 0.03f, true},
      {"gap wider than skin", box({0, 0, 0}, unit), box({0, 2.05f, 0}, unit), 0.02f, false},
      {"45 deg corner reaches in", box({0, 0, 0}, unit),
       box({1 + kRoot2 - 0.01f, 0, 0}, unit, {0, 45, 0}), 0, true},
      {"45 deg corner falls short", box({0, 0, 0}, unit),
       box({1 + kRoot2 + 0.01f, 0, 0}, unit, {0, 45, 0}), 0, false},
      // Both turned 45 deg: the offset runs along their shared local z.
      {"45 deg faces overlap", box({0, 0, 0}, unit, {0, 45, 0}),
       box({1.3f, 0, 1.3f}, unit, {0, 45, 0}), 0, true},
      {"45 deg faces apart", box({0, 0, 0}, unit, {0, 45, 0}),
       box({1.5f, 0, 1.5f}, unit, {0, 45, 0}), 0, false},
      // The world-aligned bounds overlap here, the boxes do not.
      {"corner beside corner", box({0, 0, 0}, unit), box({1.9f, 0, 1.9f}, unit, {0, 45, 0}), 0,
       false},
      // Crossed ridges: A's top edge runs along z, B's bottom edge along x. Every face normal
      // overlaps between y = 2.83 and 3.83; only the edge-edge axis (world y) separates them.
      {"edges cross, apart", box({0, 0, 0}, unit, {0, 0, 45}), box({0, 3.0f, 0}, unit, {45, 0, 0}),
       0, false},
      {"edges cross, touching", box({0, 0, 0}, unit, {0, 0, 45}),
       box({0, 2.8f, 0}, unit, {45, 0, 0}), 0, true},
      // Parallel edges: identical rotations make three cross products vanish.
      {"parallel, side by side apart", box({0, 0, 0}, unit, {0, 30, 0}),
       box(eulerToQuat({0, 30, 0}) * Vec3(2.5f, 0, 0), unit, {0, 30, 0}), 0, false},
      {"parallel, deep", box({0, 0, 0}, unit, {0, 30, 0}),
       box(eulerToQuat({0, 30, 0}) * Vec3(1.5f, 0, 0), unit, {0, 30.00001f, 0}), 0, true},
      {"parallel, touching with skin", box({0, 0, 0}, unit, {10, 30, 50}),
       box(eulerToQuat({10, 30, 50}) * Vec3(2.004f, 0, 0), unit, {10, 30, 50}), 0.003f, true},
      {"parallel, small gap", box({0, 0, 0}, unit, {10, 30, 50}),
       box(eulerToQuat({10, 30, 50}) * Vec3(2.004f, 0, 0), unit, {10, 30, 50}), 0, false},
      {"thin slab crossed", box({0, 0, 0}, {5, 0.025f, 5}),
       box({0, 0, 0}, {0.1f, 3, 0.1f}, {0, 0, 30}), 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(c.a, c.b, c.skin), c.expected) << c.name;
    EXPECT_EQ(overlaps(c.b, c.a, c.skin), c.expected) << c.name << " (swapped)";
  }
}

TEST(Obb, PenetrationLiftsTheBodyOutExactly) {
  const Obb floor = box({0, 0, 0}, {10, 0.5f, 10});
  const Vec3 up(0, 1, 0);
  EXPECT_NEAR(penetrationAlong(box({0, 0.9f, 0}, {0.5f, 0.5f, 0.5f}), floor, up), 0.1f, 1e-5f);
  EXPECT_EQ(penetrationAlong(box({0, 1.1f, 0}, {0.5f, 0.5f, 0.5f}), floor, up), 0.0f);
  EXPECT_EQ(penetrationAlong(box({30, 0, 0}, {0.5f, 0.5f, 0.5f}), floor, up), 0.0f);
  // Sunk below the floor's middle: still pushed up, all the way to the top.
  EXPECT_NEAR(penetrationAlong(box({0, -0.3f, 0}, {0.5f, 0.5f, 0.5f}), floor, up), 1.3f, 1e-5f);
  // A diamond standing on its edge sinks by its corner.
  const Obb diamond = box({0, 0.5f + 0.5f * kRoot2 - 0.2f, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 45});
  EXPECT_NEAR(penetrationAlong(diamond, floor, up), 0.2f, 1e-5f);
  // Sideways out of a wall.
  const Obb wall = box({0, 0, 0}, {0.5f, 5, 5});
  EXPECT_NEAR(penetrationAlong(box({-0.7f, 0, 0}, {0.5f, 0.5f, 0.5f}), wall, {-1, 0, 0}), 0.3f,
              1e-5f);
  EXPECT_EQ(penetrationAlong(box({0, 0.9f, 0}, {0.5f, 0.5f, 0.5f}), floor, Vec3(0.0f)), 0.0f);

  // Turned body on a tilted floor: moving by the depth leaves them just touching.
  const Obb tilted = box({0, 0, 0}, {10, 0.5f, 10}, {8, 20, -12});
  const Obb body = box({0.3f, 0.8f, -0.2f}, {0.6f, 0.4f, 0.9f}, {15, 70, 25});
  const float depth = penetrationAlong(body, tilted, up);
  ASSERT_GT(depth, 0.0f);
  Obb moved = body;
  moved.center.y += depth + 1e-4f;
  EXPECT_FALSE(overlaps(moved, tilted));
  moved.center.y = body.center.y + depth - 1e-3f;
  EXPECT_TRUE(overlaps(moved, tilted));
}

// The contact test answers both questions in one pass, also from axes kept for boxes that only
// moved; the physics relies on it giving exactly (to the bit) what the two separate tests give,
// so resting and contacts do not change.
TEST(Obb, ContactAgreesBitForBitWithOverlapAndPenetration) {
  const Vec3 unit(1, 1, 1);
  const Vec3 half(0.5f, 0.5f, 0.5f);
  struct Pair {
    const char* name;
    Obb body, other;
  };
  std::vector<Pair> pairs = {
      {"resting on a floor", box({0, 0.98f, 0}, half), box({0, 0, 0}, {10, 0.5f, 10})},
      {"faces touching exactly", box({0, 1, 0}, half), box({0, 0, 0}, {10, 0.5f, 10})},
      {"within the skin only", box({0, 1.01f, 0}, half), box({0, 0, 0}, {10, 0.5f, 10})},
      {"edges touching", box({2, 2, 0}, unit), box({0, 0, 0}, unit)},
      {"corners touching", box({2, 2, 2}, unit), box({0, 0, 0}, unit)},
      {"nested", box({0.1f, 0.2f, 0.3f}, {0.2f, 0.1f, 0.2f}, {10, 20, 30}), box({0, 0, 0}, unit)},
      {"nesting", box({0, 0, 0}, {3, 3, 3}), box({0.5f, 0, 0}, half, {0, 45, 0})},
      {"sunk past the middle", box({0, -0.3f, 0}, half), box({0, 0, 0}, {10, 0.5f, 10})},
      {"apart on x", box({2.1f, 0, 0}, unit), box({0, 0, 0}, unit)},
      {"apart on y", box({0, -2.1f, 0}, unit), box({0, 0, 0}, unit)},
      {"apart on z", box({0, 0, 2.1f}, unit), box({0, 0, 0}, unit)},
      {"apart on the other's turned face", box({1.5f, 0, 1.5f}, unit, {0, 45, 0}),
       box({0, 0, 0}, unit, {0, 45, 0})},
      {"apart on an edge-edge axis", box({0, 3.0f, 0}, unit, {45, 0, 0}),
       box({0, 0, 0}, unit, {0, 0, 45})},
      {"crossed ridges touching", box({0, 2.8f, 0}, unit, {45, 0, 0}),
       box({0, 0, 0}, unit, {0, 0, 45})},
      {"diamond on its edge", box({0, 0.5f + 0.5f * kRoot2 - 0.2f, 0}, half, {0, 0, 45}),
       box({0, 0, 0}, {10, 0.5f, 10})},
      {"turned on a tilted floor", box({0.3f, 0.8f, -0.2f}, {0.6f, 0.4f, 0.9f}, {15, 70, 25}),
       box({0, 0, 0}, {10, 0.5f, 10}, {8, 20, -12})},
      {"nearly parallel edges", box({1.5f, 0.2f, 0}, unit, {0, 30.00001f, 0}),
       box({0, 0, 0}, unit, {0, 30, 0})},
      {"flat body", box({0, 0.5f, 0}, {1, 0, 1}), box({0, 0, 0}, {10, 0.5f, 10})},
      {"flat floor", box({0, 0.4f, 0}, half, {0, 20, 0}), box({0, 0, 0}, {10, 0, 10})},
      {"a point", box({0, 0.5f, 0}, Vec3(0)), box({0, 0, 0}, {10, 0.5f, 10})},
      {"negative extents", box({0, 0.9f, 0}, -half, {5, 0, 0}), box({0, 0, 0}, {-10, 0.5f, 10})},
      {"unnormalised rotation",
       {{0, 0.9f, 0}, half, Quat(2, 0, 0.3f, 0)},
       box({0, 0, 0}, {10, 0.5f, 10})},
  };
  // Boxes at random near each other, most of them close to touching.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f);
  std::uniform_real_distribution<float> size(0.05f, 1.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  for (int i = 0; i < 200; ++i) {
    pairs.push_back(
        {"random",
         box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)},
             {angle(rng), angle(rng), angle(rng)}),
         box({0, 0, 0}, {size(rng), size(rng), size(rng)}, {angle(rng), angle(rng), angle(rng)})});
  }
  const Vec3 axes[] = {{0, 1, 0}, {0, -2, 0}, {1, 0, 0}, {0.3f, 0.9f, -0.2f}, Vec3(0)};
  const float skins[] = {0.0f, 0.02f, 0.5f};
  const Vec3 moves[] = {{0, 0.05f, 0}, {0, -0.3f, 0}, {0.4f, 0.1f, -0.2f}, {-3, 0, 0}};
  const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  int apart = 0, pushed = 0;
  for (const Pair& p : pairs) {
    for (const Vec3& axis : axes) {
      for (float skin : skins) {
        const ObbContact c = contactOf(p.body, p.other, skin, axis);
        const bool over = overlaps(p.body, p.other, skin);
        const float pen = penetrationAlong(p.body, p.other, axis);
        ASSERT_EQ(c.overlaps, over) << p.name << " skin " << skin;
        // Non-negative skin only grows the boxes: a plain overlap is a grown one too.
        ASSERT_EQ(bits(c.penetration), bits(over ? pen : 0.0f))
            << p.name << " skin " << skin << " axis " << axis.x << " " << axis.y << " " << axis.z;
        ASSERT_EQ(bits(c.penetration), bits(pen)) << p.name;
        apart += !over;
        pushed += pen > 0;
        // The axes of this pair serve the body moved anywhere without turning.
        const ObbContactAxes kept = contactAxes(p.body, p.other, skin, axis);
        for (const Vec3& by : moves) {
          Obb moved = p.body;
          moved.center += by;
          const ObbContact m = contactOf(kept, moved.center, p.other.center);
          ASSERT_EQ(m.overlaps, overlaps(moved, p.other, skin)) << p.name << " moved";
          ASSERT_EQ(bits(m.penetration), bits(penetrationAlong(moved, p.other, axis)))
              << p.name << " moved";
        }
      }
    }
  }
  // The random pairs land on both sides of touching, and many are pushed out.
  EXPECT_GT(apart, 300);
  EXPECT_GT(pushed, 300);
}

TEST(Obb, SweptCatchesThinVolumesAtLargeStepsAndNothingBeside) {
  const Obb thin = box({0, 0, 1}, {1, 1, 0.025f});
  const Obb body = box({0, 0, 0}, {0.25f, 0.25f, 0.25f});
  struct Case {
    const char* name;
    Obb start;
    Vec3 end;
    Obb volume;
    bool expected;
  };
  const Case cases[] = {
      {"crossed in one step", body, {0, 0, 2}, thin, true},
      {"crossed backwards", box({0, 0, 2}, {0.25f, 0.25f, 0.25f}), {0, 0, 0}, thin, true},
      {"crossed, turned body",
       box({0.3f, 0, -1}, {0.1f, 0.5f, 0.1f}, {0, 0, 80}),
       {0.3f, 0, 3},
       thin,
       true},
      {"passes beside", box({2, 0, 0}, {0.25f, 0.25f, 0.25f}), {2, 0, 2}, thin, false},
      {"moves away", body, {0, 0, -2}, thin, false},
      {"stops short", box({0, 0, -3}, {0.25f, 0.25f, 0.25f}), {0, 0, 0}, thin, false},
      {"ends inside", body, {0, 0, 0.8f}, thin, true},
      {"no motion, apart", body, {0, 0, 0}, thin, false},
      {"no motion, inside", box({0, 0, 1}, {0.25f, 0.25f, 0.25f}), {0, 0, 1}, thin, true},
      // A diamond volume (|x| + |z| <= 1.41): the path skims past its corner. Growing the
      // volume by the body's projected size would wrongly report this one.
      {"skims a corner",
       box({-3, 0, 1.55f}, {0.1f, 0.1f, 0.1f}),
       {3, 0, 1.55f},
       box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
       false},
      {"clips a corner",
       box({-3, 0, 1.3f}, {0.1f, 0.1f, 0.1f}),
       {3, 0, 1.3f},
       box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sweptOverlaps(c.start, c.end, c.volume), c.expected) << c.name;
  }
  // The thin case really is invisible to the end points alone.
  Obb atEnd = body;
  atEnd.center = {0, 0, 2};
  EXPECT_FALSE(overlaps(body, thin));
  EXPECT_FALSE(overlaps(atEnd, thin));
}

TEST(Obb, SweptAgreesWithFineStepping) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> pos(-3.0f, 3.0f);
  std::uniform_real_distribution<float> size(0.05f, 1.0f);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const Obb start = box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)},
                          {angle(rng), angle(rng), angle(rng)});
    const Obb volume = box({pos(rng), pos(rng), pos(rng)}, {size(rng), 0.025f, size(rng)},
                           {angle(rng), angle(rng), angle(rng)});
    const Vec3 end(pos(rng), pos(rng), pos(rng));
    const bool swept = sweptOverlaps(start, end, volume);
    // Steps of at most 0.006 with 0.01 of skin on each box cannot step over a contact.
    bool steppedExact = false, steppedWithSkin = false;
    constexpr int kSteps = 2000;
    for (int s = 0; s <= kSteps; ++s) {
      Obb at = start;
      at.center = glm::mix(start.center, end, static_cast<float>(s) / kSteps);
      steppedExact = steppedExact || overlaps(at, volume);
      steppedWithSkin = steppedWithSkin || overlaps(at, volume, 0.01f);
    }
    if (steppedExact) {
      EXPECT_TRUE(swept) << "case " << i;
    }
    if (swept) {
      EXPECT_TRUE(steppedWithSkin) << "case " << i;
    }
    hits += swept;
  }
  EXPECT_GT(hits, 20);  // the random cases exercise both answers
  EXPECT_LT(hits, 280);
}

}  // namespace
}  // namespace bc
