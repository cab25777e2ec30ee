/*
 * Connects the scene file's JSON to the render components. registerRenderComponents() adds each
 * class to the registry, a describe() function lists its direct members, and hand-made FieldInfo
 * entries reach values nested inside a member struct. The codecs turn texts into enum values and
 * JSON objects into clips, colour keys and colour groups. They assign the target only once the
 * whole value has been accepted, so a failed read leaves it unchanged. Error texts gain the member
 * name, and for clips the key's place, on their way up.
 */
#include "platform/render/render_fields.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace bc {

namespace {

// Text enums: one table per enum, so reading and the error message agree.
template <class E>
struct EnumName {
  const char* text;
  E value;
};

// The list of accepted texts is built before matching, so a value that is no string and an unknown
// string get the same message, such as: expected "directional" | "point" | "spot". The match is
// exact, including case.
template <class E, size_t N>
bool readEnum(E& v, const Json& j, const EnumName<E> (&names)[N], std::string& err) {
  std::string expected;
  for (const auto& n : names) {
    if (!expected.empty()) expected += " | ";
    expected += std::string("\"") + n.text + "\"";
  }
  if (j.is_string()) {
    for (const auto& n : names) {
      if (j.get<std::string>() == n.text) {
        v = n.value;
        return true;
      }
    }
  }
  err = "expected " + expected;
  return false;
}

// A new enumerator needs a row here before a scene file can name it; the error message then lists
// it too.
constexpr EnumName<Primitive> kPrimitives[] = {
    {"cube", Primitive::Cube},          {"plane", Primitive::Plane},
    {"quad", Primitive::Quad},          {"cylinder", Primitive::Cylinder},
    {"sphere", Primitive::Sphere},      {"capsule", Primitive::Capsule},
    {"bevelcube", Primitive::BevelCube}};
constexpr EnumName<LightType> kLightTypes[] = {{"directional", LightType::Directional},
                                               {"point", LightType::Point},
                                               {"spot", LightType::Spot}};

// A record must be an object whose members are all known.
bool checkRecord(const Json& j, std::initializer_list<std::string_view> known, const char* what,
                 std::string& err) {
  // The comma operator sets err first and then makes false the returned value.
  if (!j.is_object()) return err = std::string("expected ") + what + " (an object)", false;
  // Rejecting unknown members exposes a misspelled optional one, which would otherwise quietly
  // leave its default in place.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      return err = std::string("unknown member '") + it.key() + "' of " + what, false;
  }
  return true;
}

template <class T>
bool member(const Json& j, const char* name, T& out, BindContext& ctx, std::string& err) {
  // An absent member is a success and `out` keeps its default, so a required member needs a check
  // of its own. The test must also come before j[name], because a const JSON object may not be
  // indexed with a missing key.
  if (!j.contains(name)) return true;
  if (FieldCodec<T>::read(out, j[name], ctx, err)) return true;
  err = std::string(name) + ": " + err;
  return false;
}

// A field stored in a component's Material, named flat in the scene file.
template <class T, class M>
void materialField(ClassInfo& info, const char* name, Material T::*material, M Material::*field) {
  // The value sits two steps into the component: `material` picks the Material within T, and
  // `field` the member within that Material.
  FieldInfo f;
  f.name = name;
  // The member pointers are captured by value because the function outlives this call. The cast to
  // T is unchecked, so `info` must be the ClassInfo of T.
  f.read = [material, field](Component& c, const Json& j, BindContext& ctx, std::string& err) {
    return FieldCodec<M>::read((static_cast<T&>(c).*material).*field, j, ctx, err);
  };
  f.copy = [material, field](Component& d, const Component& s, const CopyMap& map) {
    FieldCodec<M>::copy((static_cast<T&>(d).*material).*field,
                        (static_cast<const T&>(s).*material).*field, map);
  };
  info.fields.push_back(std::move(f));
}

template <class T>
void materialFields(ClassInfo& info, Material T::*m, bool withLighting) {
  materialField(info, "color", m, &Material::color);
  materialField(info, "texture", m, &Material::texture);
  materialField(info, "textureOffset", m, &Material::textureOffset);
  materialField(info, "textureScale", m, &Material::textureScale);
  // Without lighting, lit, transparent and emission get no scene field and a scene file that names
  // them finds no entry from here.
  if (!withLighting) return;
  materialField(info, "lit", m, &Material::lit);
  materialField(info, "transparent", m, &Material::transparent);
  materialField(info, "emission", m, &Material::emission);
}

// The quoted names are the keys used in scene files, so renaming one affects existing scenes. The
// material's members are added separately by materialFields().
struct MeshRendererFields {
  static void describe(Fields<MeshRenderer>& f) {
    f("mesh", &MeshRenderer::mesh)("castShadows", &MeshRenderer::castShadows);
  }
};
struct LightFields {
  static void describe(Fields<Light>& f) {
    f("type", &Light::type)("color", &Light::color)("intensity", &Light::intensity)(
        "range", &Light::range)("spotAngle", &Light::spotAngle);
  }
};
// aspect has no field because the renderer sets it from the window.
struct CameraFields {
  static void describe(Fields<Camera>& f) {
    f("orthographic", &Camera::orthographic)("fieldOfView", &Camera::fieldOfView)(
        "orthographicSize", &Camera::orthographicSize)("nearPlane", &Camera::nearPlane)(
        "farPlane", &Camera::farPlane)("depth", &Camera::depth);
  }
};
struct LineRendererFields {
  static void describe(Fields<LineRenderer>& f) {
    f("startWidth", &LineRenderer::startWidth)("endWidth", &LineRenderer::endWidth)(
        "startColor", &LineRenderer::startColor)("endColor", &LineRenderer::endColor)(
        "useWorldSpace", &LineRenderer::useWorldSpace)(
        "repeatPerSegment", &LineRenderer::repeatPerSegment)("positions", &LineRenderer::positions);
  }
};
// The methods are registered under capitalised names, "Play" and "Stop", unlike their C++ names.
struct AnimationPlayerFields {
  static void describe(Fields<AnimationPlayer>& f) {
    f("clips", &AnimationPlayer::clips)("playOnStart", &AnimationPlayer::playOnStart);
    f.method("Play", &AnimationPlayer::play);
    f.method("Stop", &AnimationPlayer::stop);
  }
};
// The age and the ended flag are running state and stay out of the fields.
struct BurstEffectFields {
  static void describe(Fields<BurstEffect>& f) {
    f("color", &BurstEffect::color)("lifetime", &BurstEffect::lifetime)(
        "radius", &BurstEffect::radius)("sparks", &BurstEffect::sparks);
  }
};
// profile is missing from this list because its groups are read through a hand-made field in
// registerRenderComponents().
struct SkyControllerFields {
  static void describe(Fields<SkyController>& f) {
    f("timeOfDay", &SkyController::timeOfDay);
    f.method("Redraw", &SkyController::redraw);
  }
};

// T is the component and D the struct whose static describe() lists the fields of T. The ClassInfo
// is returned so that the caller can append fields that describe() does not cover.
template <class T, class D>
ClassInfo& addWith(ComponentRegistry& r, const char* name) {
  ClassInfo& info = r.add<T>(name);
  Fields<T> f(info);
  D::describe(f);
  return info;
}

}  // namespace

bool FieldCodec<Primitive>::read(Primitive& v, const Json& j, BindContext&, std::string& err) {
  return readEnum(v, j, kPrimitives, err);
}

bool FieldCodec<LightType>::read(LightType& v, const Json& j, BindContext&, std::string& err) {
  return readEnum(v, j, kLightTypes, err);
}

bool FieldCodec<AnimationClip>::read(AnimationClip& v, const Json& j, BindContext& ctx,
                                     std::string& err) {
  if (!checkRecord(j, {"name", "loop", "relative", "keys"}, "a clip", err)) return false;
  AnimationClip clip;
  // The name is read early so that the messages below can quote it.
  if (!member(j, "name", clip.name, ctx, err) || !member(j, "loop", clip.loop, ctx, err) ||
      !member(j, "relative", clip.relative, ctx, err))
    return false;
  // An empty list is refused here, which lets has() look at keys[0].
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
    return err = "clip '" + clip.name + "': keys: expected a list of at least one key", false;
  const Json& keys = j["keys"];
  // The first key decides which parts the clip drives: if it holds only a rotation, position and
  // scale are left alone. It has not been checked yet, so for a key that is no object has()
  // answers false and the loop reports the error.
  const auto has = [&](const char* part) { return keys[0].is_object() && keys[0].contains(part); };
  clip.animatesPosition = has("position");
  clip.animatesRotation = has("rotation");
  clip.animatesScale = has("scale");
  for (size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    // Errors read from the outside in, for example: clip 'spin': key 2: time: and then the codec's
    // own text.
    const std::string where = "clip '" + clip.name + "': key " + std::to_string(i) + ": ";
    TransformKey key;
    if (!checkRecord(k, {"time", "position", "rotation", "scale"}, "a key", err) ||
        !member(k, "time", key.time, ctx, err) || !member(k, "position", key.position, ctx, err) ||
        !member(k, "rotation", key.rotation, ctx, err) || !member(k, "scale", key.scale, ctx, err))
      return err = where + err, false;
    // A part missing from one key would otherwise take its default and blend the object towards
    // position 0 or scale 1.
    if (k.contains("position") != clip.animatesPosition ||
        k.contains("rotation") != clip.animatesRotation ||
        k.contains("scale") != clip.animatesScale)
      return err = where + "every key must set the same parts as the first", false;
    // sample() relies on this order. Equal times are allowed and make a jump: with keys at 0, 1, 1
    // and 2, sampling at 1 gives the second of the pair. A key without a time counts as 0, so it
    // is refused after a positive one.
    if (!clip.keys.empty() && key.time < clip.keys.back().time)
      return err = where + "keys must be in time order", false;
    clip.keys.push_back(key);
  }
  v = std::move(clip);
  return true;
}

// Both members are optional: a key without them is white at time 0.
bool FieldCodec<ColorKey>::read(ColorKey& v, const Json& j, BindContext& ctx, std::string& err) {
  ColorKey k;
  if (!checkRecord(j, {"time", "color"}, "a colour key", err) ||
      !member(j, "time", k.time, ctx, err) || !member(j, "color", k.color, ctx, err))
    return false;
  v = k;
  return true;
}

// Unlike a clip's keys, these may come in any order, since SkyController::evaluate() searches them
// all. Leaving out "keys" gives an empty group, which keeps the colour it would have set.
bool FieldCodec<SkyColorGroup>::read(SkyColorGroup& v, const Json& j, BindContext& ctx,
                                     std::string& err) {
  SkyColorGroup g;
  if (!checkRecord(j, {"name", "keys"}, "a colour group", err) ||
      !member(j, "name", g.name, ctx, err) || !member(j, "keys", g.keys, ctx, err))
    return false;
  v = std::move(g);
  return true;
}

void registerRenderComponents(ComponentRegistry& registry) {
  // addWith() runs first and hands over the ClassInfo, so the material's fields follow the
  // component's own.
  materialFields(addWith<MeshRenderer, MeshRendererFields>(registry, "MeshRenderer"),
                 &MeshRenderer::material, true);
  addWith<Light, LightFields>(registry, "Light");
  addWith<Camera, CameraFields>(registry, "Camera");
  materialFields(addWith<LineRenderer, LineRendererFields>(registry, "LineRenderer"),
                 &LineRenderer::material, false);
  addWith<AnimationPlayer, AnimationPlayerFields>(registry, "AnimationPlayer");
  addWith<BurstEffect, BurstEffectFields>(registry, "BurstEffect");
  // The profile is a list of colour groups, stored inside SkyProfile.
  ClassInfo& sky = addWith<SkyController, SkyControllerFields>(registry, "SkyController");
  FieldInfo profile;
  profile.name = "profile";
  // The scene file puts the list of groups directly under "profile", without a "groups" level in
  // between.
  profile.read = [](Component& c, const Json& j, BindContext& ctx, std::string& err) {
    return FieldCodec<std::vector<SkyColorGroup>>::read(
        static_cast<SkyController&>(c).profile.groups, j, ctx, err);
  };
  // A plain copy is enough and the map goes unused: a profile holds names, times and colours, and
  // no references to objects.
  profile.copy = [](Component& d, const Component& s, const CopyMap&) {
    static_cast<SkyController&>(d).profile = static_cast<const SkyController&>(s).profile;
  };
  sky.fields.push_back(std::move(profile));
}

}  // namespace bc
