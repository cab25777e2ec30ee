// Scene fields of the renderer's components, and the codecs of their enum and record types.
//
// registerRenderComponents() adds the classes "MeshRenderer", "Light", "Camera", "LineRenderer",
// "AnimationPlayer", "BurstEffect" and "SkyController". Enums are texts ("mesh": "cube" | "plane" |
// "quad" | "cylinder" | "sphere"; light "type": "directional" | "point" | "spot"). A renderer's
// material is flattened into its fields: "color", "texture" (a Picture asset name),
// "textureOffset", "textureScale", "lit", "transparent", "emission". Records are JSON objects:
//   clip:      {"name": "spin", "loop": true, "keys": [ key, ... ]}
//   key:       {"time": 0, "position": [x,y,z], "rotation": [x,y,z], "scale": [x,y,z]}
//              a clip drives only the parts its keys name, and every key must name the same parts
//   sky group: {"name": "SkyUpperColorKey", "keys": [ {"time": 6, "color": "#RRGGBB"}, ... ]}
// An unknown member of a record is an error, like an unknown field.
#pragma once

#include "platform/render/render_components.h"
#include "platform/scene/registry.h"

namespace bc {

template <>
struct FieldCodec<Primitive> {
  static bool read(Primitive& v, const Json& j, BindContext&, std::string& err);
  static void copy(Primitive& d, const Primitive& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<LightType> {
  static bool read(LightType& v, const Json& j, BindContext&, std::string& err);
  static void copy(LightType& d, const LightType& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<AnimationClip> {
  static bool read(AnimationClip& v, const Json& j, BindContext& ctx, std::string& err);
  static void copy(AnimationClip& d, const AnimationClip& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<ColorKey> {
  static bool read(ColorKey& v, const Json& j, BindContext& ctx, std::string& err);
  static void copy(ColorKey& d, const ColorKey& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<SkyColorGroup> {
  static bool read(SkyColorGroup& v, const Json& j, BindContext& ctx, std::string& err);
  static void copy(SkyColorGroup& d, const SkyColorGroup& s, const CopyMap&) { d = s; }
};

void registerRenderComponents(ComponentRegistry& registry);

}  // namespace bc
