// Shader bodies of the renderer, in the common subset of GLSL 330 core and GLSL ES 300 (the
// version line and default precision come from gl::buildProgram). Private to the renderer.
#pragma once

namespace bc::shaders {

// Instanced meshes: per-vertex position/normal/uv, per-instance model matrix, colour, emission,
// texture offset and scale. Lambert lighting, ambient, exp² fog.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;

// World-space strips and sparks: position, uv, colour.
extern const char* const kStripVertex;
extern const char* const kStripFragment;

// The gradient sky as one full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// UI quads in canvas units.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace bc::shaders
