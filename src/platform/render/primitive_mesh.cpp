#include "platform/render/primitive_mesh.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace bc {

namespace {

void addQuad(MeshData& m, Vec3 origin, Vec3 du, Vec3 dv, Vec3 normal) {
  // Indices are relative to the vertices already in the mesh, so quads can be appended one after
  // another: the second face of a cube starts at 4.
  const auto base = static_cast<uint16_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + du, normal, {1, 0}});
  m.vertices.push_back({origin + du + dv, normal, {1, 1}});
  m.vertices.push_back({origin + dv, normal, {0, 1}});
  const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
  for (uint16_t i : idx) m.indices.push_back(static_cast<uint16_t>(base + i));
}

// Faces share no corners, giving 24 vertices instead of 8, because each corner needs a separate
// normal and texture coordinate per face.
MeshData cube() {
  MeshData m;
  const float h = 0.5f;
  // Each face: origin at the bottom-left as seen from outside, u to the right, v up.
  addQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // front (-z)
  addQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // back (+z)
  addQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right (+x)
  addQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left (-x)
  addQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top (+y)
  addQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom (-y)
  return m;
}

// Two triangles for every cell of a grid of vertices laid out row by row from base, each row
// cellsAcross + 1 vertices long, cellsUp rows of cells.
void addGrid(MeshData& m, uint16_t base, int cellsAcross, int cellsUp) {
  const int row = cellsAcross + 1;
  for (int y = 0; y < cellsUp; ++y) {
    for (int x = 0; x < cellsAcross; ++x) {
      const auto a = static_cast<uint16_t>(base + y * row + x);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + row);
      const auto d = static_cast<uint16_t>(c + 1);
      const uint16_t idx[] = {a, b, d, a, d, c};
      m.indices.insert(m.indices.end(), idx, idx + 6);
    }
  }
}

// One row of the sphere-like shapes' lathe: a circle about y of radius r at angle phi from the
// bottom pole, raised by lift, all at texture v. It has seg + 1 vertices: the seam's is doubled
// so that u runs 0..1 around.
void addRing(MeshData& m, int seg, float r, float phi, float lift, float v) {
  for (int x = 0; x <= seg; ++x) {
    const float u = x / float(seg);
    const float theta = glm::two_pi<float>() * u;
    const Vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
    Vec3 p = n * r;
    p.y += lift;
    m.vertices.push_back({p, n, {u, v}});
  }
}

constexpr int kRoundSegments = 32, kRoundRings = 16;  // around y, and from pole to pole

MeshData plane() {
  MeshData m;
  constexpr int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      m.vertices.push_back({{x - 5.0f, 0, z - 5.0f}, {0, 1, 0}, {x / float(n), z / float(n)}});
  addGrid(m, 0, n, n);
  return m;
}

// A single face with its normal towards -z; there are no triangles for the other side.
MeshData quad() {
  MeshData m;
  addQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  return m;
}

MeshData cylinder() {
  MeshData m;
  constexpr int seg = 24;
  const float r = 0.5f;
  const float tau = glm::two_pi<float>();
  // The side: a bottom and a top vertex at each angle, so a grid one cell across.
  for (int i = 0; i <= seg; ++i) {
    const float a = tau * i / seg;
    const Vec3 n(std::cos(a), 0, std::sin(a));
    m.vertices.push_back({{n.x * r, -1, n.z * r}, n, {i / float(seg), 0}});
    m.vertices.push_back({{n.x * r, 1, n.z * r}, n, {i / float(seg), 1}});
  }
  addGrid(m, 0, 1, seg);
  for (float y : {-1.0f, 1.0f}) {
    const Vec3 n(0, y, 0);
    const auto centre = static_cast<uint16_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= seg; ++i) {
      const float a = tau * i / seg;
      const float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{c * r, y, s * r}, n, {0.5f + c * 0.5f, 0.5f + s * 0.5f}});
    }
    for (int i = 0; i < seg; ++i) {
      const uint16_t idx[] = {centre, static_cast<uint16_t>(centre + 1 + i),
                              static_cast<uint16_t>(centre + 2 + i)};
      m.indices.insert(m.indices.end(), idx, idx + 3);
    }
  }
  return m;
}

MeshData sphere() {
  MeshData m;
  for (int y = 0; y <= kRoundRings; ++y) {
    const float v = y / float(kRoundRings);
    addRing(m, kRoundSegments, 0.5f, glm::pi<float>() * v, 0, v);
  }
  addGrid(m, 0, kRoundSegments, kRoundRings);
  return m;
}

// A capsule: the sphere's two halves pulled apart by the cylinder's middle, radius 0.5, 2 tall.
// The equator's ring stands twice, once for each half; v runs with the height.
MeshData capsule() {
  MeshData m;
  const float r = 0.5f;
  for (int row = 0; row <= kRoundRings + 1; ++row) {
    const bool upper = row > kRoundRings / 2;
    const int y = upper ? row - 1 : row;
    const float phi = glm::pi<float>() * (y / float(kRoundRings));
    const float lift = upper ? 0.5f : -0.5f;
    const float height = -std::cos(phi) * r + lift;
    addRing(m, kRoundSegments, r, phi, lift, (height + 1) * 0.5f);
  }
  addGrid(m, 0, kRoundSegments, kRoundRings + 1);
  return m;
}

// A 1 x 1 x 1 cube whose edges and corners are rounded with radius 0.08: each face is a grid,
// denser toward its edges, pushed onto the rounded surface (the point's nearest place on the inner
// box plus the radius along the way out), so the faces meet without a seam.
MeshData bevelCube() {
  MeshData m;
  constexpr float r = 0.08f, e = 0.5f - r;
  const float steps[] = {-0.5f, -0.5f + r * 0.3f, -e,  -e * 0.5f, 0, e * 0.5f,
                         e,     0.5f - r * 0.3f,  0.5f};
  constexpr int n = 9;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      const auto base = static_cast<uint16_t>(m.vertices.size());
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          Vec3 p(0);
          p[axis] = 0.5f * side;
          p[(axis + 1) % 3] = steps[i];
          p[(axis + 2) % 3] = steps[j];
          const Vec3 inner = glm::clamp(p, Vec3(-e), Vec3(e));
          const Vec3 normal = glm::normalize(p - inner);
          m.vertices.push_back({inner + normal * r, normal, {i / float(n - 1), j / float(n - 1)}});
        }
      }
      addGrid(m, base, n - 1, n - 1);
    }
  }
  return m;
}

// The generators above are written for readability, not for one winding; turn every triangle so
// that its face normal agrees with its vertex normals, which is what the renderer's culling
// expects.
void orientOutward(MeshData& m) {
  // Written as i + 2 < size because size - 2 would wrap around for an empty mesh.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // For the cube's front face the cross product is (0, 0, 1) and the normals sum to (0, 0, -3);
    // the dot product of -3 makes the last two indices swap.
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
      std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

}  // namespace

MeshData makePrimitiveMesh(Primitive primitive) {
  MeshData m;
  switch (primitive) {
    case Primitive::Cube:
      m = cube();
      break;
    case Primitive::Plane:
      m = plane();
      break;
    case Primitive::Quad:
      m = quad();
      break;
    case Primitive::Cylinder:
      m = cylinder();
      break;
    case Primitive::Sphere:
      m = sphere();
      break;
    case Primitive::Capsule:
      m = capsule();
      break;
    case Primitive::BevelCube:
      m = bevelCube();
      break;
  }
  orientOutward(m);
  return m;
}

}  // namespace bc
