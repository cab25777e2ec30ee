// The primitive meshes as the renderer uploads them: every closed one is watertight, its normals
// are unit length and point out of the surface, the rounded ones lie on the surface they promise,
// and each fills its stated extents.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/primitive_mesh.h"

namespace bc {
namespace {

using Key = std::tuple<long, long, long>;

Key keyOf(Vec3 p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

struct MeshCase {
  const char* name;
  Primitive primitive;
  Vec3 half;               // the extents: -half .. half
  float (*surface)(Vec3);  // 0 on the surface
};

// Distance from the surface: negative inside.
float sphereSurface(Vec3 p) {
  return glm::length(p) - 0.5f;
}
float capsuleSurface(Vec3 p) {
  const Vec3 axis(0, std::clamp(p.y, -0.5f, 0.5f), 0);
  return glm::length(p - axis) - 0.5f;
}
float bevelSurface(Vec3 p) {
  const float e = 0.5f - 0.08f;
  return glm::length(p - glm::clamp(p, Vec3(-e), Vec3(e))) - 0.08f;
}

class PrimitiveMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMeshes, AreClosedRoundedWhereTheySayAndFaceOut) {
  const MeshCase& c = GetParam();
  const MeshData m = makePrimitiveMesh(c.primitive);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);

  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
    if (c.surface) {
      EXPECT_NEAR(c.surface(v.position), 0, 1e-4) << v.position.x << " " << v.position.y;
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], -c.half[a], 1e-4) << "axis " << a;
    EXPECT_NEAR(hi[a], c.half[a], 1e-4) << "axis " << a;
  }

  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex* t[3] = {&m.vertices[m.indices[i]], &m.vertices[m.indices[i + 1]],
                              &m.vertices[m.indices[i + 2]]};
    const Vec3 face = glm::cross(t[1]->position - t[0]->position, t[2]->position - t[0]->position);
    if (glm::length(face) < 1e-9f) continue;  // a pole's sliver
    // Out of the surface: away from the centre of the (convex) shape.
    EXPECT_GT(glm::dot(face, t[0]->position + t[1]->position + t[2]->position), 0);
    for (int k = 0; k < 3; ++k) {
      Key a = keyOf(t[k]->position), b = keyOf(t[(k + 1) % 3]->position);
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      ++edges[{a, b}];
    }
  }
  int open = 0;
  // An edge met an odd number of times is a hole or a seam the surface does not close.
  for (const auto& [edge, n] : edges) open += n % 2;
  EXPECT_EQ(open, 0) << "edges on the rim of a hole";
}

INSTANTIATE_TEST_SUITE_P(
    Closed, PrimitiveMeshes,
    ::testing::Values(MeshCase{"Cube", Primitive::Cube, Vec3(0.5f), nullptr},
                      MeshCase{"Cylinder", Primitive::Cylinder, Vec3(0.5f, 1, 0.5f), nullptr},
                      MeshCase{"Sphere", Primitive::Sphere, Vec3(0.5f), sphereSurface},
                      MeshCase{"Capsule", Primitive::Capsule, Vec3(0.5f, 1, 0.5f), capsuleSurface},
                      MeshCase{"BevelCube", Primitive::BevelCube, Vec3(0.5f), bevelSurface}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bc
