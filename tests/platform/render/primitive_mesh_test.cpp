// The primitive meshes as the renderer uploads them: every closed one is watertight, its normals
// are unit length and point out of the surface, the rounded ones lie on the surface they promise,
// and each fills its stated extents; and each is the mesh it was (vertex order, texture coordinates
// and triangles are what scenes and pictures were made against).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// Fingerprints of each mesh: the counts, a checksum of the index list in order, sums of the
// positions, normals and texture coordinates weighted by the vertex's place (so a vertex moved,
// reordered or given another uv shows), and one vertex from the middle.
struct MeshPrint {
  const char* name;
  Primitive primitive;
  size_t vertices, indices;
  uint64_t indexSum;            // sum of (k + 1) * index k
  double position, normal, uv;  // sums of (k + 1) * (x + 2y + 3z), and (k + 1) * (u + 2v)
  MeshVertex middle;            // vertex vertices / 2 + 1
};

const MeshPrint kPrints[] = {
    {"Cube",
     Primitive::Cube,
     24,
     36,
     10104,
     16.0,
     0.0,
     474.0,
     {{-0.5f, -0.5f, -0.5f}, {-1, 0, 0}, {1, 0}}},
    {"Plane",
     Primitive::Plane,
     121,
     600,
     14117500,
     41140.0,
     14762.0,
     13854.5,
     {{1, 0, 0}, {0, 1, 0}, {0.6f, 0.5f}}},
    {"Quad", Primitive::Quad, 4, 6, 34, 4.0, -30.0, 19.0, {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}}},
    {"Cylinder",
     Primitive::Cylinder,
     102,
     288,
     2654832,
     684.1587,
     309.2115,
     8015.8686,
     {{0.48296f, -1, 0.12941f}, {0, -1, 0}, {0.98296f, 0.62941f}}},
    {"Sphere",
     Primitive::Sphere,
     561,
     3072,
     1736864768,
     64339.7425,
     128679.4851,
     293590.0,
     {{-0.49039f, 0, -0.09755f}, {-0.98079f, 0, -0.19509f}, {0.53125f, 0.5f}}},
    {"Capsule",
     Primitive::Capsule,
     594,
     3264,
     2077946928,
     158610.4836,
     140802.9645,
     346590.1039,
     {{0.49039f, 0.5f, 0.09755f}, {0.98079f, 0, 0.19509f}, {0.03125f, 0.75f}}},
    {"BevelCube",
     Primitive::BevelCube,
     486,
     2304,
     858252096,
     28439.5469,
     41092.8299,
     185206.5,
     {{-0.4707f, 0.4707f, -0.45549f}, {-0.63372f, 0.63372f, -0.44361f}, {0.125f, 0}}},
};

class PrimitiveMeshPrints : public ::testing::TestWithParam<MeshPrint> {};

TEST_P(PrimitiveMeshPrints, StayTheMeshesTheyWere) {
  const MeshPrint& c = GetParam();
  const MeshData m = makePrimitiveMesh(c.primitive);
  ASSERT_EQ(m.vertices.size(), c.vertices);
  ASSERT_EQ(m.indices.size(), c.indices);
  uint64_t indexSum = 0;
  for (size_t k = 0; k < m.indices.size(); ++k) indexSum += (k + 1) * m.indices[k];
  EXPECT_EQ(indexSum, c.indexSum);
  double position = 0, normal = 0, uv = 0;
  for (size_t k = 0; k < m.vertices.size(); ++k) {
    const MeshVertex& v = m.vertices[k];
    const double w = double(k + 1);
    position += w * (v.position.x + 2.0 * v.position.y + 3.0 * v.position.z);
    normal += w * (v.normal.x + 2.0 * v.normal.y + 3.0 * v.normal.z);
    uv += w * (v.uv.x + 2.0 * v.uv.y);
  }
  // Rounding alone moves these by far less than 0.01; one vertex out of place by far more.
  EXPECT_NEAR(position, c.position, 0.01);
  EXPECT_NEAR(normal, c.normal, 0.01);
  EXPECT_NEAR(uv, c.uv, 0.01);
  const MeshVertex& mid = m.vertices[m.vertices.size() / 2 + 1];
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(mid.position[a], c.middle.position[a], 1e-5) << "position " << a;
    EXPECT_NEAR(mid.normal[a], c.middle.normal[a], 1e-5) << "normal " << a;
  }
  EXPECT_NEAR(mid.uv.x, c.middle.uv.x, 1e-5);
  EXPECT_NEAR(mid.uv.y, c.middle.uv.y, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Pinned, PrimitiveMeshPrints, ::testing::ValuesIn(kPrints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bc
