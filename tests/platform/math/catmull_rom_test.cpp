#include "platform/math/catmull_rom.h"

#include <gtest/gtest.h>

#include <vector>

namespace bc {
namespace {

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CatmullRomControlPoints, OpenPathExtendsEachEnd) {
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 2}, {3, 1, 2}};
  const std::vector<Vec3> expected = {{-1, 0, -2}, {0, 0, 0}, {1, 0, 2}, {3, 1, 2}, {5, 2, 2}};
  EXPECT_EQ(catmullRomControlPoints(pts), expected);
}

TEST(CatmullRomControlPoints, CoincidingEndsCloseTheLoop) {
  const Vec3 a(0, 0, 0), b(4, 0, 0), c(4, 0, 4), d(0, 0, 4);
  const std::vector<Vec3> pts = {a, b, c, d, a};
  const std::vector<Vec3> expected = {d, a, b, c, d, a, b};
  EXPECT_EQ(catmullRomControlPoints(pts), expected);

  // The closed path leaves its start in the direction it arrives: no kink at the seam.
  const std::vector<Vec3> cps = catmullRomControlPoints(pts);
  const float h = 1e-4f;
  const Vec3 leaving = (catmullRomSample(cps, h) - catmullRomSample(cps, 0)) / h;
  const Vec3 arriving = (catmullRomSample(cps, 1) - catmullRomSample(cps, 1 - h)) / h;
  expectNear(leaving, arriving, 0.05f);
}

TEST(CatmullRomSample, PassesThroughEveryPointUniformlyPerSegment) {
  // Uneven spacing: the parameter still reaches point i at i / (n - 1), i.e. at sample 20 i.
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 0, 10}, {-2, 3, 12}, {-2, 3, 13}};
  const int segments = static_cast<int>(pts.size()) - 1;
  std::vector<Vec3> out;
  sampleCatmullRom(pts, segments * 20 + 1, out);
  ASSERT_EQ(out.size(), static_cast<size_t>(segments * 20 + 1));
  for (size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE(i);
    expectNear(out[i * 20], pts[i]);
  }
  // The batch sampler and the single-value sampler trace the same curve.
  const std::vector<Vec3> cps = catmullRomControlPoints(pts);
  for (size_t k = 0; k < out.size(); ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(out.size() - 1);
    expectNear(out[k], catmullRomSample(cps, t));
  }
}

TEST(CatmullRomSample, MidSegmentValue) {
  // Segment p1 -> p2 of a, b, c, d at u = 0.5 is (-a + 9b + 9c - d) / 16.
  const std::vector<Vec3> cps = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 5}};
  const Vec3 expected = (-cps[0] + 9.0f * cps[1] + 9.0f * cps[2] - cps[3]) / 16.0f;
  expectNear(catmullRomSample(cps, 0.5f), expected);
  expectNear(catmullRomSample(cps, -1.0f), cps[1]);
  expectNear(catmullRomSample(cps, 2.0f), cps[2]);
}

TEST(CatmullRomSample, SmallInputs) {
  std::vector<Vec3> out = {{9, 9, 9}};
  sampleCatmullRom({}, 5, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(catmullRomControlPoints({}).empty());
  EXPECT_EQ(catmullRomSample({}, 0.5f), Vec3(0.0f));

  const std::vector<Vec3> one = {{1, 2, 3}};
  EXPECT_EQ(catmullRomControlPoints(one), std::vector<Vec3>(3, one[0]));
  EXPECT_EQ(catmullRomSample(catmullRomControlPoints(one), 0.7f), one[0]);
  sampleCatmullRom(one, 4, out);
  EXPECT_EQ(out, std::vector<Vec3>(4, one[0]));

  // Two points: a straight, evenly paced line.
  const std::vector<Vec3> two = {{0, 0, 0}, {2, 4, 6}};
  sampleCatmullRom(two, 5, out);
  ASSERT_EQ(out.size(), 5u);
  for (size_t k = 0; k < out.size(); ++k) expectNear(out[k], two[1] * (k / 4.0f));

  // Two coinciding points stay put rather than reading past the ends.
  const std::vector<Vec3> same = {{1, 1, 1}, {1, 1, 1}};
  sampleCatmullRom(same, 3, out);
  EXPECT_EQ(out, std::vector<Vec3>(3, same[0]));

  sampleCatmullRom(two, 1, out);
  EXPECT_EQ(out, std::vector<Vec3>{two[0]});
  sampleCatmullRom(two, 0, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace bc
