// What a scene draws: the scene components of the renderer.
//
// These are plain data read by the renderer each frame (platform/render/renderer.h); headless runs
// keep them and draw nothing. A feature the active back-end lacks logs a warning once.
//   MeshRenderer   a primitive mesh with a material (colour, texture, offset/scale, lit,
//   transparent) Light          directional / point / spot; the first active directional light is
//   the main one Camera         perspective or orthographic; the first active camera tagged
//   "MainCamera" (or
//                  else the first active camera) draws the 3D scene
//   LineRenderer   a strip through positions with widths and colours at both ends
//   AnimationPlayer named clips of transform keyframes, looping or not
//   BurstEffect    a short burst of sparks that destroys its object when it is over
//   SkyController  a gradient sky drawn from a profile of named colour groups
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/math/vec.h"
#include "platform/object/component.h"

namespace bc {

enum class Primitive { Cube, Plane, Quad, Cylinder, Sphere, Capsule, BevelCube };

struct Material {
  Color color{1, 1, 1, 1};
  std::shared_ptr<const Picture> texture;
  Vec2 textureOffset{0};  // the "main texture offset": scrolled by ScrollUV-like scripts
  Vec2 textureScale{1};
  bool lit = true;
  bool transparent = false;
  Color emission{0, 0, 0, 1};
};

class MeshRenderer : public Component {
 public:
  // scene field "mesh": "cube" | "plane" | "quad" | "cylinder" | "sphere" | "capsule" | "bevelcube"
  Primitive mesh = Primitive::Cube;
  Material material;
  bool castShadows = false;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  LightType type = LightType::Directional;  // scene field "type": "directional" | "point" | "spot"
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;      // point and spot
  float spotAngle = 30;  // full cone angle, degrees
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;  // vertical, degrees
  float orthographicSize = 5;
  float nearPlane = 0.3f;
  float farPlane = 1000;
  int depth = 0;  // higher draws later
  // Width / height of the view; the renderer updates it from the window (9:16 by default).
  float aspect = 9.0f / 16.0f;

  // Viewport point (x, y in 0..1 from bottom-left, z = distance in front of the camera) to world.
  Vec3 viewportToWorld(Vec3 viewport) const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
};

class LineRenderer : public Component {
 public:
  float startWidth = 0.2f, endWidth = 0.2f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  Material material;
  bool useWorldSpace = true;
  // Repeat the texture once per segment (instead of stretching it once along the whole line).
  bool repeatPerSegment = false;
  std::vector<Vec3> positions;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void setPosition(int i, Vec3 p) {
    if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
  }
};

struct TransformKey {
  float time = 0;
  Vec3 position{0};
  Vec3 rotation{0};  // Euler degrees, local
  Vec3 scale{1};
};

struct AnimationClip {
  std::string name;
  bool loop = true;
  // Keys are offsets from the pose the object had when play() started it (positions and Euler
  // angles added, scales multiplied), so a clip can move an object on from wherever it is.
  bool relative = false;
  std::vector<TransformKey> keys;  // local transform of the player's object, sorted by time
  // Which parts of the local transform the clip drives; the others keep what the scene set
  // (a spinning clip leaves the position alone). Scene files set these from the keys' members.
  bool animatesPosition = true, animatesRotation = true, animatesScale = true;

  float length() const { return keys.empty() ? 0.0f : keys.back().time; }
  // The local pose at time t (clamped to the clip), parts interpolated linearly between keys;
  // Euler angles component by component, so a key pair 0 -> 360 makes a whole turn.
  TransformKey sample(float t) const;
};

// Plays named clips on its own object (local transform), advanced in the per-frame step.
// play() applies the clip's first pose at once; a looping clip wraps at its length, a clip that
// does not loop holds its last pose and stops. play() of an unknown name logs it and stops.
class AnimationPlayer : public Behaviour {
 public:
  std::vector<AnimationClip> clips;
  std::string playOnStart;  // clip started at creation; empty: none

  void play(const std::string& clip);
  void stop();
  bool isPlaying() const { return current_ >= 0; }
  const std::string& currentClip() const;

  void onCreate() override;
  void onUpdate() override;

 private:
  void apply();

  int current_ = -1;
  float time_ = 0;
  TransformKey base_;  // the local pose at play(), for relative clips
};

// A short burst of sparks in its colour that ends itself: the object is destroyed after `lifetime`.
// The renderer draws `sparks` additive sparks flying out to `radius` and fading with age.
class BurstEffect : public Behaviour {
 public:
  Color color{1, 0.8f, 0.3f, 1};
  float lifetime = 0.6f;
  float radius = 1.5f;
  int sparks = 16;

  float age() const { return age_; }
  void onUpdate() override;

 private:
  float age_ = 0;
  bool ended_ = false;
};

struct ColorKey {
  float time = 0;  // time of day, 0..24
  Color color{1, 1, 1, 1};
};

struct SkyColorGroup {
  std::string name;  // e.g. "SkyUpperColorKey", "SkyMiddleColorKey", "SkyLowerColorKey"
  std::vector<ColorKey> keys;
};

struct SkyProfile {
  std::vector<SkyColorGroup> groups;
  SkyColorGroup* group(const std::string& name) {
    for (auto& g : groups)
      if (g.name == name) return &g;
    return nullptr;
  }
};

// The time-of-day sky: a vertical gradient of the upper, middle and lower colours of the current
// profile evaluated at `timeOfDay`; redraw() recomputes the colours after the profile changed.
// Each group is read at timeOfDay between its neighbouring keys, wrapping round midnight (24 h);
// a group with one key is that colour, a missing or empty group keeps the colour it had.
// The colours are first computed at creation.
class SkyController : public Behaviour {
 public:
  SkyProfile profile;
  float timeOfDay = 12;

  SkyProfile& currentProfile() { return profile; }
  void redraw();
  void onCreate() override { redraw(); }
  // One group's colour at a time of day (hours); false when the group has no keys.
  static bool evaluate(const SkyColorGroup& group, float timeOfDay, Color& out);
  // The colours redraw() computed: upper (zenith), middle, lower (horizon).
  Color upper{0.2f, 0.4f, 0.8f, 1}, middle{0.5f, 0.7f, 0.9f, 1}, lower{0.9f, 0.9f, 1, 1};
  uint32_t version() const { return version_; }

 private:
  uint32_t version_ = 0;
};

}  // namespace bc
