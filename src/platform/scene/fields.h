// Field tables: how a component class tells the scene loader which members a scene may set.
//
// Each registered class declares its fields once, next to the class:
//
//   class StarController : public bc::Behaviour {
//    public:
//     static void describe(bc::Fields<StarController>& f) { f("rotateSpeed",
//     &StarController::rotateSpeed); }
//   };
//
// Supported member types: bool, int, float, double, std::string, Vec2/Vec3/Vec4 (colours too),
// Object* (object reference by path), any Component subclass pointer (the first component of
// that class on the referenced object), Template (a template tree by name), Action (a method of a
// component, for button clicks), std::shared_ptr<const A> for asset types with a loader,
// LazyAsset<A> (the same, loaded on first use), and std::vector of any of these. Copies of an
// object duplicate every field, re-pointing references that pointed inside the copied tree to the
// copy.
//
// Methods a scene may call (button clicks and the like) are declared the same way:
//   f.required("CameraObj", &CameraSwitch1::CameraObj);        // the load fails when unset
//   f.method("Restart", &ButtonController::Restart);
//   f.method("UpdateMainCarAni", &MainLine::UpdateMainCarAni);  // one int/float/bool/text arg
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/lazy_asset.h"
#include "platform/math/vec.h"
#include "platform/object/component.h"

namespace bc {

class BindContext;
using Json = nlohmann::json;

// Maps objects of a copied tree to their copies.
using CopyMap = std::unordered_map<const Object*, Object*>;

// A template tree (prefab) that can be copied into the scene.
struct Template {
  Object* root = nullptr;
  explicit operator bool() const { return root != nullptr; }
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&, const Json& arg)> call;
};

// A bound call: a method of a component, with its argument from the scene file.
struct Action {
  Component* target = nullptr;
  const MethodInfo* method = nullptr;
  Json arg;
  void invoke() const {
    if (target && method) method->call(*target, arg);
  }
  explicit operator bool() const { return target && method; }
};

struct FieldInfo {
  std::string name;
  bool required = false;  // the scene must set it (to a non-null value), or the load fails
  // The asset type a field names (by a text, or a list of texts), so a scene's assets can be
  // loaded side by side before binding; null for other fields.
  const std::type_info* asset = nullptr;
  std::function<bool(Component&, const Json&, BindContext&, std::string&)> read;
  std::function<void(Component&, const Component&, const CopyMap&)> copy;
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Checks that need several fields at once (e.g. lists that must be as long as another);
  // a non-empty reason fails the load.
  std::function<std::string(const Component&)> validate;

  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* method(std::string_view n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

// What the field readers need from the loader: path and name resolution, assets.
class BindContext {
 public:
  virtual ~BindContext() = default;
  // Resolves an object path as written in the scene file, from the component's object.
  virtual Object* resolveObject(const std::string& path, std::string& error) = 0;
  virtual Object* resolveTemplate(const std::string& name, std::string& error) = 0;
  virtual const ClassInfo* classNamed(const std::string& name) const = 0;
  // Loads an asset by name; T is the asset type.
  template <class T>
  std::shared_ptr<const T> asset(const std::string& name, std::string& error);
  virtual class Assets* assets() = 0;
};

// --- codecs: reading one JSON value into one member type, and copying it ---

template <class T, class = void>
struct FieldCodec;

namespace detail {
inline bool readFloats(const Json& j, float* out, int n, std::string& err) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) {
      err = "expected an array of " + std::to_string(n) + " numbers";
      return false;
    }
    out[i] = j[static_cast<size_t>(i)].get<float>();
  }
  return true;
}
bool readColor(const Json& j, Vec4& out, std::string& err);
Object* remap(Object* o, const CopyMap& map);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static bool read(bool& v, const Json& j, BindContext&, std::string& err) {
    if (!j.is_boolean()) return err = "expected true or false", false;
    v = j.get<bool>();
    return true;
  }
  static void copy(bool& d, const bool& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<int> {
  static bool read(int& v, const Json& j, BindContext&, std::string& err) {
    if (!j.is_number_integer()) return err = "expected an integer", false;
    const auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) return err = "integer out of range", false;
    v = static_cast<int>(x);
    return true;
  }
  static void copy(int& d, const int& s, const CopyMap&) { d = s; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static bool read(F& v, const Json& j, BindContext&, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    v = j.get<F>();
    return true;
  }
  static void copy(F& d, const F& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static bool read(std::string& v, const Json& j, BindContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a text", false;
    v = j.get<std::string>();
    return true;
  }
  static void copy(std::string& d, const std::string& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
  static bool read(Vec2& v, const Json& j, BindContext&, std::string& err) {
    return detail::readFloats(j, &v.x, 2, err);
  }
  static void copy(Vec2& d, const Vec2& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
  static bool read(Vec3& v, const Json& j, BindContext&, std::string& err) {
    return detail::readFloats(j, &v.x, 3, err);
  }
  static void copy(Vec3& d, const Vec3& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<Vec4> {
  static bool read(Vec4& v, const Json& j, BindContext&, std::string& err) {
    return detail::readColor(j, v, err);
  }
  static void copy(Vec4& d, const Vec4& s, const CopyMap&) { d = s; }
};

template <>
struct FieldCodec<Object*> {
  static bool read(Object*& v, const Json& j, BindContext& ctx, std::string& err) {
    if (j.is_null()) return v = nullptr, true;
    if (!j.is_string()) return err = "expected an object path", false;
    v = ctx.resolveObject(j.get<std::string>(), err);
    return v != nullptr;
  }
  static void copy(Object*& d, Object* const& s, const CopyMap& map) { d = detail::remap(s, map); }
};

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static bool read(C*& v, const Json& j, BindContext& ctx, std::string& err) {
    if (j.is_null()) return v = nullptr, true;
    if (!j.is_string()) return err = "expected an object path", false;
    Object* o = ctx.resolveObject(j.get<std::string>(), err);
    if (!o) return false;
    v = o->get<C>();
    if (!v) err = "object '" + j.get<std::string>() + "' has no component of the expected class";
    return v != nullptr;
  }
  static void copy(C*& d, C* const& s, const CopyMap& map) {
    d = s;
    if (!s) return;
    Object* o = detail::remap(&s->object(), map);
    if (o != &s->object()) {
      const size_t idx = s->object().componentIndex(s);
      d = idx < o->components().size() ? dynamic_cast<C*>(o->components()[idx].get()) : nullptr;
    }
  }
};

template <>
struct FieldCodec<Template> {
  static bool read(Template& v, const Json& j, BindContext& ctx, std::string& err) {
    if (j.is_null()) return v.root = nullptr, true;
    if (!j.is_string()) return err = "expected a template name", false;
    v.root = ctx.resolveTemplate(j.get<std::string>(), err);
    return v.root != nullptr;
  }
  static void copy(Template& d, const Template& s, const CopyMap& map) {
    d.root = detail::remap(s.root, map);
  }
};

bool readAction(Action& v, const Json& j, BindContext& ctx, std::string& err);

template <>
struct FieldCodec<Action> {
  static bool read(Action& v, const Json& j, BindContext& ctx, std::string& err) {
    return readAction(v, j, ctx, err);
  }
  static void copy(Action& d, const Action& s, const CopyMap& map) {
    d = s;
    if (!s.target) return;
    Object* o = detail::remap(&s.target->object(), map);
    if (o != &s.target->object()) {
      const size_t idx = s.target->object().componentIndex(s.target);
      d.target = idx < o->components().size() ? o->components()[idx].get() : nullptr;
    }
  }
};

template <class A>
struct FieldCodec<std::shared_ptr<const A>> {
  static bool read(std::shared_ptr<const A>& v, const Json& j, BindContext& ctx, std::string& err) {
    if (j.is_null()) return v = nullptr, true;
    if (!j.is_string()) return err = "expected an asset name", false;
    v = ctx.template asset<A>(j.get<std::string>(), err);
    return v != nullptr;
  }
  static void copy(std::shared_ptr<const A>& d, const std::shared_ptr<const A>& s, const CopyMap&) {
    d = s;
  }
};

template <class A>
struct FieldCodec<LazyAsset<A>> {
  static bool read(LazyAsset<A>& v, const Json& j, BindContext& ctx, std::string& err) {
    if (j.is_null()) return v = {}, true;
    if (!j.is_string()) return err = "expected an asset name", false;
    const std::string name = j.get<std::string>();
    Assets* assets = ctx.assets();
    if (!assets) return err = "no asset service", false;
    if (!assets->resolve(name)) return err = "asset '" + name + "' not found", false;
    v = LazyAsset<A>(assets, name);
    return true;
  }
  static void copy(LazyAsset<A>& d, const LazyAsset<A>& s, const CopyMap&) { d = s; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static bool read(std::vector<E>& v, const Json& j, BindContext& ctx, std::string& err) {
    if (!j.is_array()) return err = "expected a list", false;
    std::vector<E> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<E>::read(out[i], j[i], ctx, err)) {
        err = "item " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    v = std::move(out);
    return true;
  }
  static void copy(std::vector<E>& d, const std::vector<E>& s, const CopyMap& map) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<E>::copy(d[i], s[i], map);
  }
};

// --- the declaration helper ---

template <class M>
struct AssetOf {
  using type = void;
};
template <class A>
struct AssetOf<std::shared_ptr<const A>> {
  using type = A;
};
template <class E>
struct AssetOf<std::vector<E>> : AssetOf<E> {};

template <class M>
const std::type_info* assetTypeOf() {
  using A = typename AssetOf<std::decay_t<M>>::type;
  if constexpr (std::is_void_v<A>)
    return nullptr;
  else
    return &typeid(A);
}

template <class T>
class Fields {
 public:
  explicit Fields(ClassInfo& info) : info_(info) {}

  template <class M>
  Fields& operator()(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](Component& c, const Json& j, BindContext& ctx, std::string& err) {
      return FieldCodec<M>::read(static_cast<T&>(c).*member, j, ctx, err);
    };
    f.copy = [member](Component& d, const Component& s, const CopyMap& map) {
      FieldCodec<M>::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, map);
    };
    f.asset = assetTypeOf<M>();
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field the scene must set: a missing or null value fails the load, naming the field.
  template <class M>
  Fields& required(const char* name, M T::*member) {
    (*this)(name, member);
    info_.fields.back().required = true;
    return *this;
  }

  // A field read and copied through accessors (for members kept private).
  template <class M>
  Fields& property(const char* name, M (T::*getter)() const, void (T::*setter)(M)) {
    FieldInfo f;
    f.name = name;
    f.read = [setter](Component& c, const Json& j, BindContext& ctx, std::string& err) {
      std::decay_t<M> v{};
      if (!FieldCodec<std::decay_t<M>>::read(v, j, ctx, err)) return false;
      (static_cast<T&>(c).*setter)(v);
      return true;
    };
    f.copy = [getter, setter](Component& d, const Component& s, const CopyMap& map) {
      std::decay_t<M> v{};
      FieldCodec<std::decay_t<M>>::copy(v, (static_cast<const T&>(s).*getter)(), map);
      (static_cast<T&>(d).*setter)(v);
    };
    f.asset = assetTypeOf<M>();
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A rule over the bound fields, run once the whole scene is bound; return why it fails, or "".
  Fields& check(std::function<std::string(const T&)> rule) {
    info_.validate = [rule = std::move(rule)](const Component& c) {
      return rule(static_cast<const T&>(c));
    };
    return *this;
  }

  Fields& method(const char* name, void (T::*fn)()) {
    info_.methods.push_back(
        {name, [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  Fields& method(const char* name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    info_.methods.push_back({name, [fn](Component& c, const Json& arg) {
                               Arg a{};
                               if constexpr (std::is_same_v<Arg, bool>) {
                                 if (arg.is_boolean()) a = arg.get<bool>();
                               } else if constexpr (std::is_arithmetic_v<Arg>) {
                                 if (arg.is_number()) a = arg.get<Arg>();
                               } else if constexpr (std::is_same_v<Arg, std::string>) {
                                 if (arg.is_string()) a = arg.get<std::string>();
                               }
                               (static_cast<T&>(c).*fn)(a);
                             }});
    return *this;
  }

 private:
  ClassInfo& info_;
};

}  // namespace bc

#include "platform/assets/assets.h"

namespace bc {
template <class T>
std::shared_ptr<const T> BindContext::asset(const std::string& name, std::string& error) {
  Assets* a = assets();
  if (!a) {
    error = "no asset service";
    return nullptr;
  }
  return a->get<T>(name, error);
}
}  // namespace bc
