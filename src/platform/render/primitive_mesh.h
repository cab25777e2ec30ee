// The primitive meshes, generated on the CPU once and uploaded by the renderer.
//
// Sizes follow the usual engine conventions, in the object's local space:
//   cube      1 x 1 x 1, centred; each face maps the whole texture
//   plane     10 x 10 in x/z facing +y, 10 x 10 cells (so fog and point lights vary across it)
//   quad      1 x 1 in x/y facing -z (towards a camera behind it looking along +z)
//   cylinder  radius 0.5, height 2 along y, with caps
//   sphere    radius 0.5
//   capsule   radius 0.5, height 2 along y (hemispheres on a cylinder 1 tall)
//   bevelcube 1 x 1 x 1, centred, edges and corners rounded with radius 0.08
// Texture coordinates have v up (0 at the bottom of the picture). Triangles wind so that
// cross(b - a, c - a) points out of the surface, the same way as the vertex normals.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/render_components.h"

namespace bc {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles
};

MeshData makePrimitiveMesh(Primitive primitive);

}  // namespace bc
