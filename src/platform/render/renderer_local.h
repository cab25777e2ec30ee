// The renderer's private state: GL objects, the per-frame lists it refills, the texture cache.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/object/object_host.h"
#include "platform/render/gl_objects.h"
#include "platform/render/render_components.h"
#include "platform/render/renderer.h"
#include "platform/render/strip_geometry.h"
#include "platform/ui/ui_draw_list.h"

namespace bc {

class GlyphAtlas;

namespace render_detail {

constexpr int kPrimitiveCount = static_cast<int>(Primitive::BevelCube) + 1;

struct MeshGpu {
  gl::VertexArray vao;
  gl::Buffer vertices, indices;
  GLsizei indexCount = 0;
  float radius = 0;  // of the sphere round the local origin that holds every vertex
};

// One mesh drawn: what the instance attributes carry.
struct Instance {
  Vec4 model[4];
  Vec4 color;
  Vec4 emission;
  Vec4 uvTransform;    // offset xy, scale zw
  uint32_t lights[2];  // the extra lights that reach this mesh: see Renderer::Impl::assignLights
};

struct MeshItem {
  Primitive mesh;
  const Picture* texture;
  bool lit;
  float depth;     // along the view, for back-to-front transparency
  uint32_t order;  // scene order, which breaks depth ties the same way every frame
  Instance instance;
};

struct StripDraw {
  GLint first;
  GLsizei count;
  const Picture* texture;
  Color tint;
  Vec4 uvTransform;
};

struct LightItem {
  const Light* light;
  Vec3 position;
  Vec3 direction;  // where it shines
  float distance;  // to the eye
};

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

struct UiBatch {
  GLint first;
  GLsizei count;
  GLuint texture;
  bool glyph;
  std::array<int, 4> scissor;  // x, y, width, height in pixels
};

struct CachedTexture {
  gl::Texture texture;
  uint32_t version = 0;
  const void* pixels = nullptr;
  int width = 0, height = 0;
  uint64_t lastUsed = 0;
};

struct MeshProgram {
  gl::Program program;
  GLint viewProj, texture, lit, eye, ambient, mainDir, mainColor, lightPosRange, lightColorType,
      lightDirCos, fog;
};
struct StripProgram {
  gl::Program program;
  GLint viewProj, uvTransform, texture, tint, spark, eye, fog;
};
struct SkyProgram {
  gl::Program program;
  GLint invViewProj, ortho, upper, middle, lower;
};
struct UiProgram {
  gl::Program program;
  GLint halfCanvas, texture, glyph;
};

}  // namespace render_detail

struct Renderer::Impl {
  Log* log = nullptr;
  // The canvas frame in the drawable (platform/geometry/canvas_frame.h): the scene and the UI are
  // drawn in it, the bars around it in the clear colour.
  int width = 540, height = 960;
  int frameX = 0, frameY = 0;
  int drawableWidth = 540, drawableHeight = 960;
  const UiDrawList* ui = nullptr;
  uint64_t frame = 0;
  uint32_t warned = 0;    // bits of the warnings already logged
  size_t lightPairs = 0;  // mesh x extra light pairs shaded in the last frame

  render_detail::MeshProgram meshProgram;
  render_detail::StripProgram stripProgram;
  render_detail::SkyProgram skyProgram;
  render_detail::UiProgram uiProgram;
  std::array<render_detail::MeshGpu, render_detail::kPrimitiveCount> meshes;
  gl::Buffer instanceBuffer;
  gl::VertexArray stripVao, skyVao, uiVao;
  gl::Buffer stripBuffer, uiBuffer;
  gl::Texture white;
  gl::Sampler repeatSampler, clampSampler, atlasSampler;

  std::unordered_map<const Picture*, render_detail::CachedTexture> textures;
  std::vector<std::uint8_t> mipScratch;  // textureFor()'s mipmap levels
  gl::Texture atlasTexture;
  const GlyphAtlas* atlasOwner = nullptr;
  uint32_t atlasVersion = 0;
  int atlasWidth = 0, atlasHeight = 0;

  // Refilled every frame; they keep their capacity.
  std::vector<render_detail::MeshItem> opaque, transparent;
  std::vector<render_detail::Instance> instances;
  std::vector<render_detail::LightItem> lights;
  std::vector<Camera*> cameras;
  std::vector<const LineRenderer*> lines;
  std::vector<const BurstEffect*> bursts;
  std::vector<StripVertex> stripVertices;
  std::vector<render_detail::StripDraw> stripDraws;
  std::vector<render_detail::UiVertex> uiVertices;
  std::vector<render_detail::UiBatch> uiBatches;
  SkyController* sky = nullptr;

  bool init(std::string& error);
  void warnOnce(uint32_t bit, const char* text);
  GLuint textureFor(const Picture* picture);
  void evictUnusedTextures();
  void collect(Object& obj);
  void drawScene(World& world, Camera& camera);
  // Gives each lit item the list of the first `extra` lights that reach it, at most
  // kMaxLightsPerMesh: their indices + 1, one byte each, in a list ended by 0. The shader walks
  // just that list, so a mesh no light reaches pays for none.
  void assignLights(std::vector<render_detail::MeshItem>& items, size_t extra);
  void drawMeshes(std::vector<render_detail::MeshItem>& items, const Mat4& viewProj);
  void drawStrips(GLint first, GLsizei count, const render_detail::StripDraw* draws, size_t n,
                  bool sparks);
  void drawUi();
};

}  // namespace bc
