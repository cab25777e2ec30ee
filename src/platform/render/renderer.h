// The OpenGL renderer: draws the active World and the frame's UI list (frame step 7).
//
// Scene: the main camera (the first active camera tagged "MainCamera", else the first active
// camera) draws every active MeshRenderer with the main directional light (the first active
// directional light), further lights (point, spot or directional; colour x intensity; only while
// their object is active): the kMaxSceneLights nearest to the camera are drawn, and each mesh is
// lit by those that reach it (a point or spot light whose range meets the sphere round the mesh;
// every directional one), at most kMaxLightsPerMesh of them, nearest to the camera first. A
// light's cost is thus paid only where it shines. Then the scene's ambient
// colour and exp² fog (factor = exp(-(density * distance)²), from the World's SceneLook).
// Opaque meshes first, then line renderers (camera-facing strips), then transparent meshes back to
// front without depth writes, then burst sparks added on top. Behind everything: the gradient sky
// of the first active SkyController (lower at the horizon, middle at 22.5 degrees up, upper at the
// zenith), or the scene's clear colour. Everything is drawn in the canvas frame of the drawable
// (platform/geometry/canvas_frame.h); the bars around it take the scene's clear colour. Every
// camera's aspect follows the frame, and is set when a World arrives too, so creation handlers
// already measure the real view.
//
// UI: the list given to setUiDrawList(), drawn last in its order over the canvas frame, scissored
// to each quad's clip rectangle. Glyph quads sample the atlas as coverage (re-uploaded when its
// version changes); pictures are uploaded once per Picture version and forgotten when unused for a
// while. The list must be filled before render() runs (add the UI system to the engine first).
//
// Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context for its whole life; shaders are
// written in the subset both understand. Steady-state frames allocate nothing: every per-frame
// list keeps its capacity. What it cannot draw (shadows, too many lights) is logged once.
#pragma once

#include <memory>
#include <string>

#include "platform/app/engine.h"
#include "platform/image/image.h"

namespace bc {

class Log;
struct UiDrawList;

class Renderer final : public FrameSystem {
 public:
  static constexpr int kMaxSceneLights = 32;
  static constexpr int kMaxLightsPerMesh = 8;

  // Null and a reason when the current context cannot run the renderer.
  static std::unique_ptr<Renderer> create(Log* log, std::string& error);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The size in pixels of what is drawn into (the window's drawable size); set before each frame.
  void setDrawableSize(int width, int height);
  void setUiDrawList(const UiDrawList* list);
  // How many (mesh, extra light) pairs the last frame shaded: what the lights cost.
  size_t lightPairs() const;

  void worldChanged(World* world) override;
  void render(World& world) override;
  bool drawsWorld() const override { return true; }

  // The frame drawn last, read back from the back buffer before it is shown, bars included: RGBA,
  // top row first, alpha 255.
  Image readFrame() const;

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
