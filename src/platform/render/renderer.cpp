/*
 * Draws a World with OpenGL, one frame per render() call. render() has collect() walk the object
 * tree and gather active components into per-frame lists, picks a camera, and passes it to
 * drawScene(), which paints sky, opaque meshes, line strips, transparent meshes and sparks in that
 * order; drawUi() follows. The lists hold raw pointers into the scene, so they are good only until
 * the scene changes and are refilled for the next drawn frame. init() must succeed before anything
 * is drawn, since the draw code counts on the vertex arrays, samplers and fixed GL state it leaves
 * behind.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

#include "platform/geometry/canvas_frame.h"
#include "platform/log/log.h"
#include "platform/render/mip_chain.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/renderer_local.h"
#include "platform/render/shaders.h"
#include "platform/scene/world.h"

namespace bc {

using namespace render_detail;

namespace {

// Bits of Impl::warned. The values are distinct powers of two, so warnOnce() can track the
// messages independently in one word.
enum Warning : uint32_t {
  kWarnShadows = 1,
  kWarnLights = 2,
  kWarnNoCamera = 4,
  kWarnMeshLights = 8
};

// exp(-x²) is below 1/1000 beyond this x: fog hides whatever is farther than it / density.
constexpr float kFogHides = 2.63f;

// The view volume's six planes (a, b, c, d with a point inside where a x + b y + c z + d >= 0).
using ViewPlanes = std::array<Vec4, 6>;

// A point is inside the clip volume when -w <= x <= w, and likewise for y and z. With x = row0 · p
// and w = row3 · p, the left side becomes (row3 + row0) · p >= 0 and the right side (row3 - row0)
// · p >= 0.
ViewPlanes viewPlanes(const Mat4& viewProj) {
  const Mat4 t = glm::transpose(viewProj);  // t[i]: row i of the matrix
  ViewPlanes p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Dividing by the normal's length, d included, turns the plane equation into a distance in world
  // units, which sphereInView() needs to compare it with a radius.
  for (Vec4& plane : p) plane /= glm::length(Vec3(plane));
  return p;
}

// Errs towards keeping: a sphere just outside a corner of the view can pass all six tests, but one
// that reaches into the view is not rejected. With a centre 3 units behind a plane, radius 2 is
// rejected and radius 4 goes on to the next plane.
bool sphereInView(const ViewPlanes& planes, Vec3 centre, float radius) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
  return true;
}

// Pictures unused for this many frames give their texture back.
constexpr uint64_t kTextureIdleFrames = 600;

// Records the buffer now bound to GL_ARRAY_BUFFER into the bound vertex array, so both must be
// bound before the call. The offset is in bytes from the start of that buffer.
void vertexAttrib(GLuint index, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
}

// Unlike collect(), this also reaches inactive objects and disabled cameras, so a camera switched
// on later already has the window's aspect.
void setCameraAspects(Object& obj, float aspect) {
  for (const auto& c : obj.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get())) cam->aspect = aspect;
  for (const auto& ch : obj.children()) setCameraAspects(*ch, aspect);
}

// Compares just what drawMeshes() sets per draw call. Transform, colour, emission, uv transform
// and light slots travel in the instance data and may differ within a batch.
bool sameBatch(const MeshItem& a, const MeshItem& b) {
  return a.mesh == b.mesh && a.texture == b.texture && a.lit == b.lit;
}

}  // namespace

// --- set-up ---

bool Renderer::Impl::init(std::string& error) {
  // The version is major * 10 + minor, so 33 is printed as "3.3" in the message below.
  const int version = gl::contextVersion();
  if (gl::desktopGl() ? version < 33 : version < 30) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed; the context offers " +
            std::to_string(version / 10) + "." + std::to_string(version % 10);
    return false;
  }
  meshProgram.program =
      gl::buildProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error);
  stripProgram.program =
      gl::buildProgram("strip", shaders::kStripVertex, shaders::kStripFragment, error);
  skyProgram.program = gl::buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
  uiProgram.program = gl::buildProgram("ui", shaders::kUiVertex, shaders::kUiFragment, error);
  if (!meshProgram.program || !stripProgram.program || !skyProgram.program || !uiProgram.program)
    return false;

  // A name the linked program does not use gives location -1, and glUniform calls ignore that
  // location without an error.
  const auto loc = [](const gl::Program& p, const char* name) {
    return glGetUniformLocation(p.id(), name);
  };
  auto& m = meshProgram;
  m.viewProj = loc(m.program, "uViewProj");
  m.texture = loc(m.program, "uTexture");
  m.lit = loc(m.program, "uLit");
  m.eye = loc(m.program, "uEye");
  m.ambient = loc(m.program, "uAmbient");
  m.mainDir = loc(m.program, "uMainDir");
  m.mainColor = loc(m.program, "uMainColor");
  m.lightPosRange = loc(m.program, "uLightPosRange");
  m.lightColorType = loc(m.program, "uLightColorType");
  m.lightDirCos = loc(m.program, "uLightDirCos");
  m.fog = loc(m.program, "uFog");
  auto& s = stripProgram;
  s.viewProj = loc(s.program, "uViewProj");
  s.uvTransform = loc(s.program, "uUvTransform");
  s.texture = loc(s.program, "uTexture");
  s.tint = loc(s.program, "uTint");
  s.spark = loc(s.program, "uSpark");
  s.eye = loc(s.program, "uEye");
  s.fog = loc(s.program, "uFog");
  auto& k = skyProgram;
  k.invViewProj = loc(k.program, "uInvViewProj");
  k.ortho = loc(k.program, "uOrtho");
  k.upper = loc(k.program, "uUpper");
  k.middle = loc(k.program, "uMiddle");
  k.lower = loc(k.program, "uLower");
  auto& u = uiProgram;
  u.halfCanvas = loc(u.program, "uHalfCanvas");
  u.texture = loc(u.program, "uTexture");
  u.glyph = loc(u.program, "uGlyph");

  instanceBuffer = gl::Buffer::make();
  // The enum value is the index into meshes; assignLights() and drawMeshes() look a mesh up the
  // same way.
  for (int p = 0; p < kPrimitiveCount; ++p) {
    const MeshData data = makePrimitiveMesh(static_cast<Primitive>(p));
    MeshGpu& g = meshes[static_cast<size_t>(p)];
    g.vao = gl::VertexArray::make();
    g.vertices = gl::Buffer::make();
    g.indices = gl::Buffer::make();
    g.indexCount = static_cast<GLsizei>(data.indices.size());
    // The radius is measured from the mesh's own origin, not from the middle of its bounds,
    // because assignLights() centres the sphere on the object's position.
    for (const MeshVertex& v : data.vertices)
      g.radius = std::max(g.radius, glm::length(v.position));
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it has to be made while g.vao is
    // bound. drawMeshes() then gets the indices by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    vertexAttrib(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    vertexAttrib(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    vertexAttrib(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    // Instance attributes: pointed at each batch's slice of the instance buffer when drawn.
    for (GLuint a = 3; a <= 10; ++a) {
      glEnableVertexAttribArray(a);
      // Divisor 1 advances these attributes once per instance instead of once per vertex.
      // Locations 3 to 6 take the model matrix, 7 the colour, 8 the emission, 9 the uv transform
      // and 10 the light slots.
      glVertexAttribDivisor(a, 1);
    }
  }

  // The pointers refer to the buffer object, not to its storage, so drawScene() can refill
  // stripBuffer each frame without setting them again.
  stripVao = gl::VertexArray::make();
  stripBuffer = gl::Buffer::make();
  glBindVertexArray(stripVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, stripBuffer.id());
  vertexAttrib(0, 3, sizeof(StripVertex), offsetof(StripVertex, position));
  vertexAttrib(1, 2, sizeof(StripVertex), offsetof(StripVertex, uv));
  vertexAttrib(2, 4, sizeof(StripVertex), offsetof(StripVertex, color));

  uiVao = gl::VertexArray::make();
  uiBuffer = gl::Buffer::make();
  glBindVertexArray(uiVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer.id());
  vertexAttrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
  vertexAttrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
  vertexAttrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));

  skyVao = gl::VertexArray::make();  // core profiles draw only with a vertex array bound
  glBindVertexArray(0);

  white = gl::Texture::make();
  const uint8_t px[4] = {255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, white.id());
  // One level is a whole mipmap chain at 1x1.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);

  // A bound sampler overrides the texture's own wrap and filter settings, so the same texture can
  // be repeated in one draw and clamped in another.
  const auto sampler = [](GLint wrap, GLint minFilter) {
    gl::Sampler smp = gl::Sampler::make();
    glSamplerParameteri(smp.id(), GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(smp.id(), GL_TEXTURE_WRAP_T, wrap);
    glSamplerParameteri(smp.id(), GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(smp.id(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return smp;
  };
  repeatSampler = sampler(GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
  clampSampler = sampler(GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR);
  atlasSampler = sampler(GL_CLAMP_TO_EDGE, GL_LINEAR);  // the atlas has no mipmaps

  // Rows are tightly packed in both directions. The default alignment of 4 would expect padding
  // after rows whose byte length is not a multiple of 4, such as a one-byte-per-pixel image 5
  // wide.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With LEQUAL, a surface drawn later at exactly the same depth as an earlier one still shows;
  // the default LESS would drop it.
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // outward winding seen through a left-handed view turns clockwise on screen
  glCullFace(GL_BACK);
  return true;
}

// The bit is set even when there is no log. It stays set for the life of the Impl, so a condition
// met again in later frames does not flood the log.
void Renderer::Impl::warnOnce(uint32_t bit, const char* text) {
  if (warned & bit) return;
  warned |= bit;
  if (log) log->info(std::string("renderer: ") + text);
}

// --- textures ---

GLuint Renderer::Impl::textureFor(const Picture* picture) {
  if (!picture) return white.id();
  const Image& img = picture->pixels();  // decoded here unless done ahead
  if (auto why = picture->takeDecodeError())
    if (log) log->error("renderer: picture '" + picture->name + "' cannot be shown: " + *why);
  // A buffer shorter than width * height * 4 would make the upload read past its end. The casts
  // come before the product because, for example, 50000 * 50000 does not fit a 32-bit int.
  if (img.width <= 0 || img.height <= 0 ||
      img.rgba.size() < static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
    return white.id();
  // Creates an empty entry on first use. The frame stamp is renewed on cache hits too, and
  // evictUnusedTextures() judges idleness by it.
  CachedTexture& t = textures[picture];
  t.lastUsed = frame;
  // A picture freed and another made at the same address must not show the old pixels: the
  // version alone cannot tell them apart, the pixel buffer and size can.
  if (t.texture && t.version == picture->version && t.pixels == img.rgba.data() &&
      t.width == img.width && t.height == img.height)
    return t.texture.id();
  // Changed pixels go into the existing texture object; a new one is made only for a new entry.
  if (!t.texture) t.texture = gl::Texture::make();
  glBindTexture(GL_TEXTURE_2D, t.texture.id());
  render_detail::uploadWithMips(img.rgba.data(), img.width, img.height, mipScratch);
  // Noted after the upload, so these four values describe what the GPU now holds and decide the
  // cache test on the next call.
  t.version = picture->version;
  t.pixels = img.rgba.data();
  t.width = img.width;
  t.height = img.height;
  return t.texture.id();
}

// The picture pointers serve purely as keys here and are not dereferenced, so an entry may outlast
// its Picture. A texture last used in frame 100 becomes due after frame 700; as render() calls
// this every 240 frames, it goes in frame 720.
void Renderer::Impl::evictUnusedTextures() {
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.lastUsed + kTextureIdleFrames < frame)
      it = textures.erase(it);
    else
      ++it;
  }
}

// --- the frame ---

void Renderer::Impl::collect(Object& obj) {
  // Returning here drops the whole subtree, whatever the children's own flags say, whereas a
  // disabled component below is skipped alone.
  if (!obj.activeSelf()) return;
  for (const auto& c : obj.components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
      if (mr->castShadows) warnOnce(kWarnShadows, "shadows are not drawn");
      auto& list = mr->material.transparent ? transparent : opaque;
      // The 0 is the view depth, which drawScene() fills in for transparent items. The list size
      // is the item's position in tree order, kept to break ties when depths are equal.
      MeshItem item{mr->mesh, mr->material.texture.get(),         mr->material.lit,
                    0,        static_cast<uint32_t>(list.size()), {}};
      const Mat4& m = obj.localToWorld();
      for (int i = 0; i < 4; ++i) item.instance.model[i] = m[i];
      item.instance.color = mr->material.color;
      item.instance.emission = mr->material.emission;
      // Offset in xy, scale in zw: the same layout drawStrips() hands to uUvTransform, where (0,
      // 0, 1, 1) changes nothing.
      item.instance.uvTransform = Vec4(mr->material.textureOffset.x, mr->material.textureOffset.y,
                                       mr->material.textureScale.x, mr->material.textureScale.y);
      list.push_back(item);
    } else if (auto* light = dynamic_cast<Light*>(comp)) {
      // The distance stays 0 until drawScene() knows which camera it measures from.
      lights.push_back({light, obj.position(), obj.forward(), 0});
    } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
      cameras.push_back(cam);
    } else if (auto* line = dynamic_cast<LineRenderer*>(comp)) {
      lines.push_back(line);
    } else if (auto* burst = dynamic_cast<BurstEffect*>(comp)) {
      bursts.push_back(burst);
    } else if (auto* s = dynamic_cast<SkyController*>(comp)) {
      // The first enabled controller in tree order wins; render() resets sky to null before each
      // walk.
      if (!sky) sky = s;
    }
  }
  for (const auto& ch : obj.children()) collect(*ch);
}

// Gives each lit item the lights whose range touches its bounding sphere. The first `extra` lights
// must already be sorted by distance from the eye and match the uniform arrays index for index,
// because the slots store those indices. When a mesh overflows, the lights left out are therefore
// the farthest from the camera, not from the mesh.
void Renderer::Impl::assignLights(std::vector<MeshItem>& items, size_t extra) {
  bool capped = false;
  for (MeshItem& it : items) {
    // Clearing both words ends the list at once for unlit meshes. As an example of the packing
    // below, light 4 taken as the sixth entry (count 5) puts the value 5 into bits 8 to 15 of
    // lights[1].
    it.instance.lights[0] = it.instance.lights[1] = 0;
    if (it.lit && extra > 0) {
      const Vec3 centre(it.instance.model[3]);
      // The lengths of the matrix columns are the scales along the axes, and the largest is used
      // for the sphere: radius 0.5 under scale (1, 3, 2) becomes 1.5.
      const float scale = std::max({glm::length(Vec3(it.instance.model[0])),
                                    glm::length(Vec3(it.instance.model[1])),
                                    glm::length(Vec3(it.instance.model[2]))});
      const float radius = meshes[static_cast<size_t>(it.mesh)].radius * scale;
      int count = 0;
      for (size_t i = 0; i < extra; ++i) {
        const LightItem& l = lights[i];
        // Directional lights beyond the main one have no range, so they take a slot on each lit
        // mesh until the slots run out.
        if (l.light->type != LightType::Directional) {
          const float reach = l.light->range + radius;
          const Vec3 d = l.position - centre;
          // Squared lengths avoid a square root. With range 5 and radius 1 the reach is 6, and the
          // light is skipped from a squared distance of 36 upwards.
          if (glm::dot(d, d) >= reach * reach) continue;
        }
        // Tested after the reach check, so the warning is raised when one light too many really
        // reaches the mesh, not merely when the slots are full.
        if (count == kMaxLightsPerMesh) {
          capped = true;
          break;
        }
        // Slot k holds the light's index + 1 (0 ends the list), a byte each, four to a word.
        it.instance.lights[count / 4] |= static_cast<uint32_t>(i + 1) << (8 * (count % 4));
        ++count;
        ++lightPairs;
      }
    }
  }
  if (capped)
    warnOnce(kWarnMeshLights,
             "a mesh within reach of more than 8 lights: the farthest are left out");
}

// Uploads the instances once, then draws each run of neighbours that sameBatch() accepts with one
// call. It does not reorder: A A B A takes three draws, so the caller's sort decides both batching
// and drawing order. Blend, depth and light state must be set beforehand.
void Renderer::Impl::drawMeshes(std::vector<MeshItem>& items, const Mat4& viewProj) {
  if (items.empty()) return;
  instances.clear();
  // Instances keep the order of items, so an index into items is also an index into the buffer.
  for (const auto& it : items) instances.push_back(it.instance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
  // Gives the buffer new storage on each call, so the transparent pass does not overwrite
  // instances the opaque draws may still be reading.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.data(), GL_STREAM_DRAW);
  glUseProgram(meshProgram.program.id());
  glUniformMatrix4fv(meshProgram.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, repeatSampler.id());
  for (size_t start = 0; start < items.size();) {
    size_t end = start + 1;
    while (end < items.size() && sameBatch(items[start], items[end])) ++end;
    const MeshItem& first = items[start];
    const MeshGpu& g = meshes[static_cast<size_t>(first.mesh)];
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
    // OpenGL ES 3.0 and OpenGL 3.3 have no draw call with a base instance, so the batch's start is
    // built into the attribute offsets instead.
    const size_t base = start * sizeof(Instance);
    // A matrix attribute takes four consecutive locations, one per column. The offsets assume that
    // model is the first member of Instance.
    for (GLuint a = 0; a < 4; ++a)
      glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + a * sizeof(Vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, uvTransform)));
    glVertexAttribIPointer(10, 2, GL_UNSIGNED_INT, sizeof(Instance),
                           reinterpret_cast<const void*>(base + offsetof(Instance, lights)));
    glBindTexture(GL_TEXTURE_2D, textureFor(first.texture));
    glUniform1f(meshProgram.lit, first.lit ? 1.0f : 0.0f);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(end - start));
    start = end;
  }
}

// Has two modes: with sparks set it draws the vertex range first/count as triangles and ignores
// draws; otherwise it draws the n strips and ignores the range. The caller must have the strip
// program in use, with its camera and fog uniforms and the blend state set.
void Renderer::Impl::drawStrips(GLint first, GLsizei count, const StripDraw* draws, size_t n,
                                bool sparks) {
  if (n == 0 && count == 0) return;
  glBindVertexArray(stripVao.id());
  glUniform1f(stripProgram.spark, sparks ? 1.0f : 0.0f);
  if (sparks) {
    // Neutral values, needed because the uniforms still hold whatever the last line strip left in
    // them.
    glBindTexture(GL_TEXTURE_2D, white.id());
    glUniform4f(stripProgram.tint, 1, 1, 1, 1);
    glUniform4f(stripProgram.uvTransform, 0, 0, 1, 1);
    glDrawArrays(GL_TRIANGLES, first, count);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const StripDraw& d = draws[i];
    glBindTexture(GL_TEXTURE_2D, textureFor(d.texture));
    glUniform4fv(stripProgram.tint, 1, glm::value_ptr(d.tint));
    glUniform4fv(stripProgram.uvTransform, 1, glm::value_ptr(d.uvTransform));
    // One call per line keeps the strips apart; a shared call would join the end of one line to
    // the start of the next with stray triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, d.first, d.count);
  }
}

// Uses up the lights list, taking out the main light and the culled ones, so it can run once per
// collect(). Light slots must be assigned before the meshes are drawn, as they are part of the
// instance data.
void Renderer::Impl::drawScene(World& world, Camera& camera) {
  const Mat4 view = camera.viewMatrix();
  const Mat4 viewProj = camera.projectionMatrix() * view;
  const Object& camObj = camera.object();
  ViewFacing facing;
  facing.eye = camObj.position();
  facing.forward = camObj.forward();
  facing.right = camObj.right();
  facing.up = camObj.up();
  facing.orthographic = camera.orthographic;
  const SceneLook& look = world.look();
  // A density of 0 in w means no fog, both in the uniform and in the light culling below.
  const Vec4 fog = look.fog ? Vec4(Vec3(look.fogColor), look.fogDensity) : Vec4(0);

  if (sky) {
    if (sky->version() == 0) sky->redraw();
    // With depth test and depth writes off, the sky fills the background and leaves the cleared
    // depth untouched, so whatever is drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram.program.id());
    glUniformMatrix4fv(skyProgram.invViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform1f(skyProgram.ortho, camera.orthographic ? 1.0f : 0.0f);
    glUniform3fv(skyProgram.upper, 1, glm::value_ptr(Vec3(sky->upper)));
    glUniform3fv(skyProgram.middle, 1, glm::value_ptr(Vec3(sky->middle)));
    glUniform3fv(skyProgram.lower, 1, glm::value_ptr(Vec3(sky->lower)));
    glBindVertexArray(skyVao.id());
    // skyVao has no attributes enabled, so the vertex shader must place the three corners from the
    // vertex index alone.
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // Lights: the first directional one is the main light; the rest, nearest first, fill the slots.
  auto mainIt = std::find_if(lights.begin(), lights.end(), [](const LightItem& l) {
    return l.light->type == LightType::Directional;
  });
  // Without a directional light the black colour contributes nothing, and the direction remains a
  // valid unit vector.
  Vec3 mainDir(0, 1, 0), mainColor(0);
  if (mainIt != lights.end()) {
    // Negated to point from the surface towards the light. Direction and colour are copied out
    // before erase(), which invalidates mainIt.
    mainDir = -mainIt->direction;
    mainColor = Vec3(mainIt->light->color) * mainIt->light->intensity;
    lights.erase(mainIt);  // no allocation: shifts the tail
  }
  for (auto& l : lights) l.distance = glm::length(l.position - facing.eye);
  // A point or spot light whose reach lies wholly outside the view, or wholly beyond where the fog
  // hides everything, lights no pixel of the frame: it costs nothing.
  const float fogOpaque = fog.w > 0 ? kFogHides / fog.w : std::numeric_limits<float>::max();
  const ViewPlanes planes = viewPlanes(viewProj);
  lights.erase(std::remove_if(lights.begin(), lights.end(),
                              [&](const LightItem& l) {
                                if (l.light->type == LightType::Directional) return false;
                                const float r = l.light->range;
                                // distance - range is the nearest the light's sphere comes to the
                                // eye. At density 0.1 the fog hides everything past 26.3, so a
                                // light 40 away is dropped with range 10 (nearest 30) but kept
                                // with range 15 (nearest 25), if it is in view.
                                return l.distance - r > fogOpaque ||
                                       !sphereInView(planes, l.position, r);
                              }),
               lights.end());
  const size_t extra = std::min<size_t>(lights.size(), kMaxSceneLights);
  if (lights.size() > kMaxSceneLights)
    warnOnce(kWarnLights, "more than 32 extra lights: the farthest are left out");
  // Only the first `extra` entries need ordering, as the rest are not used. From here on an index
  // into lights must stay fixed: the uniform arrays and the mesh slots both refer to it.
  std::partial_sort(lights.begin(), lights.begin() + static_cast<ptrdiff_t>(extra), lights.end(),
                    [](const LightItem& a, const LightItem& b) { return a.distance < b.distance; });
  Vec4 posRange[kMaxSceneLights], colorType[kMaxSceneLights], dirCos[kMaxSceneLights];
  for (size_t i = 0; i < extra; ++i) {
    const Light& l = *lights[i].light;
    // The type travels as a float in the colour's w: 0 directional, 1 point, 2 spot.
    const float type = l.type == LightType::Directional ? 0.0f
                       : l.type == LightType::Point     ? 1.0f
                                                        : 2.0f;
    posRange[i] = Vec4(lights[i].position, l.range);
    colorType[i] = Vec4(Vec3(l.color) * l.intensity, type);
    // spotAngle is the full cone, so half of it is compared: 60 degrees gives cos(30°) = 0.866.
    dirCos[i] = Vec4(lights[i].direction, std::cos(glm::radians(l.spotAngle * 0.5f)));
  }
  // Reset here rather than in assignLights(), whose two calls add up to one total.
  lightPairs = 0;
  assignLights(opaque, extra);
  assignLights(transparent, extra);

  // Uniform values belong to the program object, so these still hold when the transparent pass
  // returns to this program after the strips.
  glUseProgram(meshProgram.program.id());
  glUniform1i(meshProgram.texture, 0);
  glUniform3fv(meshProgram.eye, 1, glm::value_ptr(facing.eye));
  glUniform3fv(meshProgram.ambient, 1, glm::value_ptr(Vec3(look.ambient)));
  glUniform3fv(meshProgram.mainDir, 1, glm::value_ptr(mainDir));
  glUniform3fv(meshProgram.mainColor, 1, glm::value_ptr(mainColor));
  // With no extra lights the arrays keep old values, which is harmless because every mesh then has
  // an empty slot list.
  if (extra > 0) {
    glUniform4fv(meshProgram.lightPosRange, static_cast<GLsizei>(extra),
                 glm::value_ptr(posRange[0]));
    glUniform4fv(meshProgram.lightColorType, static_cast<GLsizei>(extra),
                 glm::value_ptr(colorType[0]));
    glUniform4fv(meshProgram.lightDirCos, static_cast<GLsizei>(extra), glm::value_ptr(dirCos[0]));
  }
  glUniform4fv(meshProgram.fog, 1, glm::value_ptr(fog));

  // Opaque meshes, grouped so each mesh / texture / lighting pair is one instanced draw.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // Orders by the same three fields sameBatch() compares, so equal items end up side by side.
  // Pointer order has no meaning beyond grouping. The light slots move with their items.
  std::sort(opaque.begin(), opaque.end(), [](const MeshItem& a, const MeshItem& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.lit < b.lit;
  });
  drawMeshes(opaque, viewProj);

  // Strips and sparks share one vertex upload.
  stripVertices.clear();
  stripDraws.clear();
  for (const LineRenderer* line : lines) {
    const auto first = static_cast<GLint>(stripVertices.size());
    const size_t n = appendLineStrip(*line, line->object().localToWorld(), facing, stripVertices);
    if (n == 0) continue;
    const Material& mat = line->material;
    stripDraws.push_back({first, static_cast<GLsizei>(n), mat.texture.get(), mat.color,
                          Vec4(mat.textureOffset, mat.textureScale)});
  }
  // Sparks follow the strips in the same buffer as one range: if the strips took 40 vertices and
  // the total is 100, sparkFirst is 40 and sparkCount is 60.
  const auto sparkFirst = static_cast<GLint>(stripVertices.size());
  for (const BurstEffect* b : bursts)
    appendBurstSparks(*b, b->object().position(), facing, stripVertices);
  const auto sparkCount =
      static_cast<GLsizei>(stripVertices.size() - static_cast<size_t>(sparkFirst));
  // Also runs when there are sparks but no lines. The spark pass further down relies on the buffer
  // and on the camera and fog uniforms set here, and does not set them again.
  if (!stripVertices.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, stripBuffer.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(stripVertices.size() * sizeof(StripVertex)),
                 stripVertices.data(), GL_STREAM_DRAW);
    glUseProgram(stripProgram.program.id());
    glUniformMatrix4fv(stripProgram.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(stripProgram.texture, 0);
    glUniform3fv(stripProgram.eye, 1, glm::value_ptr(facing.eye));
    glUniform4fv(stripProgram.fog, 1, glm::value_ptr(fog));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler.id());
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque pixel leaves it opaque: source
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so opaque meshes still hide strips behind them, but strips write no
    // depth and cannot hide what is drawn after them.
    glDepthMask(GL_FALSE);
    drawStrips(0, 0, stripDraws.data(), stripDraws.size(), false);
  }

  // Transparent meshes back to front, each on its own unless neighbours share everything.
  if (!transparent.empty()) {
    // Depth is measured along the view direction, not as a straight-line distance, and is negative
    // behind the eye.
    for (auto& t : transparent)
      t.depth = glm::dot(Vec3(t.instance.model[3]) - facing.eye, facing.forward);
    // std::sort with a tie-break rather than stable_sort, which takes a buffer every frame.
    std::sort(transparent.begin(), transparent.end(), [](const MeshItem& a, const MeshItem& b) {
      // Larger depth first. At equal depth the collection order decides, which keeps overlapping
      // surfaces from swapping places between frames.
      return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawMeshes(transparent, viewProj);
  }

  if (sparkCount > 0) {
    glUseProgram(stripProgram.program.id());
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler.id());
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Adds the spark's colour, weighted by its alpha, to the picture and leaves the target's alpha
    // alone. Adding does not depend on order, so the sparks need no sorting.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    drawStrips(sparkFirst, sparkCount, nullptr, 0, true);
  }
  // Leaves depth writes on and blending and culling off, so later drawing does not inherit the
  // state of whichever pass ran last.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

// --- Renderer ---

std::unique_ptr<Renderer> Renderer::create(Log* log, std::string& error) {
  // Needs a current OpenGL context. On failure the result is null and the half-built Impl is
  // released.
  auto impl = std::make_unique<Impl>();
  impl->log = log;
  if (!impl->init(error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Renderer::~Renderer() = default;

// Keeps two sizes: the whole drawable, which render() clears and readFrame() reads, and the canvas
// frame inside it, which sets the viewport and the camera aspect.
void Renderer::setDrawableSize(int width, int height) {
  const PixelFrame f = canvasPixels(width, height);
  impl_->drawableWidth = width;
  impl_->drawableHeight = height;
  impl_->frameX = f.x;
  impl_->frameY = f.y;
  impl_->width = f.width;
  impl_->height = f.height;
}

// Counts the mesh-light slots filled by the latest drawScene(), opaque and transparent together.
size_t Renderer::lightPairs() const {
  return impl_->lightPairs;
}

void Renderer::setUiDrawList(const UiDrawList* list) {
  // Stores the pointer, not a copy, so the list must stay alive until another one, or null, is
  // set.
  impl_->ui = list;
}

void Renderer::worldChanged(World* world) {
  // Creation handlers that measure the view (the visible area of the main camera) see the window.
  if (!world || impl_->width <= 0 || impl_->height <= 0) return;
  // The size check above keeps this division away from a zero height.
  for (const auto& root : world->roots())
    setCameraAspects(*root, float(impl_->width) / float(impl_->height));
}

void Renderer::render(World& world) {
  Impl& r = *impl_;
  // Counted even while minimised, so textures go on ageing although nothing is evicted until
  // drawing resumes.
  ++r.frame;
  if (r.width <= 0 || r.height <= 0) return;  // minimised
  // clear() keeps the vectors' capacity, so a steady scene refills them without allocating.
  r.opaque.clear();
  r.transparent.clear();
  r.lights.clear();
  r.cameras.clear();
  r.lines.clear();
  r.bursts.clear();
  r.sky = nullptr;
  for (const auto& root : world.roots()) r.collect(*root);

  const float aspect = float(r.width) / float(r.height);
  Camera* main = nullptr;
  // All collected cameras get the aspect, though one draws. The first tagged "MainCamera" in tree
  // order is chosen, or failing that the first active one.
  for (Camera* c : r.cameras) {
    c->aspect = aspect;
    if (!main && c->object().tag() == "MainCamera") main = c;
  }
  if (!main && !r.cameras.empty()) main = r.cameras.front();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The whole drawable first: the bars beside (or above and below) the canvas take the clear
  // colour.
  glViewport(0, 0, r.drawableWidth, r.drawableHeight);
  // glClear obeys the scissor box and the depth mask. Either one left over from earlier drawing
  // would keep part of the old picture or the old depth.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Vec4 clear = world.look().clearColor;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(r.frameX, r.frameY, r.width, r.height);
  if (main)
    r.drawScene(world, *main);
  else if (!r.opaque.empty() || !r.transparent.empty() || !r.lines.empty())
    r.warnOnce(kWarnNoCamera, "the scene has things to draw but no active camera");
  // Outside the camera test, so the UI appears even in a scene without a camera.
  r.drawUi();
  glBindVertexArray(0);
  if (r.frame % 240 == 0) r.evictUnusedTextures();
}

// Reads the back buffer, whose content is undefined after a buffer swap, so call it after render()
// and before the swap. Without a drawable size it returns an image with no pixels.
Image Renderer::readFrame() const {
  Image img;
  img.width = std::max(impl_->drawableWidth, 0);
  img.height = std::max(impl_->drawableHeight, 0);
  const size_t row = static_cast<size_t>(img.width) * 4;
  img.rgba.resize(row * static_cast<size_t>(img.height));
  if (img.rgba.empty()) return img;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL rows start at the bottom; pictures start at the top.
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in; with an odd height the middle row stays put. Height 5 swaps
  // rows 0 and 4, then 1 and 3.
  for (int y = 0; y < img.height / 2; ++y) {
    uint8_t* a = img.rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = img.rgba.data() + static_cast<size_t>(img.height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  // Makes the picture opaque, whatever alpha the frame buffer returned.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace bc
