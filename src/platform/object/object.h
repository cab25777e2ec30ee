// Scene objects: the tree every scene is made of.
//
// An Object has a name, a tag, an active flag, a local transform, an ordered list of children it
// owns and an ordered list of components it owns. World values (position, rotation, scale) follow
// the parent chain; setting a world value keeps the parent and changes the local one.
// An object is active in the scene only when it and all of its parents are active.
//
// Objects live in a World (the loaded scene) or in a template tree; they are created and destroyed
// through the World so that destruction is deferred to the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/euler.h"
#include "platform/math/vec.h"

namespace bc {

class Component;
class ObjectHost;

using ObjectId = uint64_t;

class Object {
 public:
  Object(ObjectHost* host, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  ObjectHost* host() const { return host_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);
  // Template trees never take part in the scene, whatever their flags say.
  bool isTemplate() const;
  bool destroyed() const { return destroyed_; }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // Moves this object under newParent (nullptr: a root of its host). keepWorldPose keeps the
  // world position, rotation and scale; otherwise the local values stay.
  void setParent(Object* newParent, bool keepWorldPose = true);
  // Child by relative path "A/B/C"; nullptr when missing.
  Object* find(std::string_view path) const;
  // Path from the root, e.g. "/Canvas/StartPage/StartButton".
  std::string path() const;
  Object* root();

  // --- transform ---
  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localEuler() const { return quatToEuler(localRot_); }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalEuler(Vec3 e) { setLocalRotation(eulerToQuat(e)); }
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 euler() const { return quatToEuler(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEuler(Vec3 e) { setRotation(eulerToQuat(e)); }
  // Turns about the object's own axes: local rotation <- local rotation * R(euler).
  void rotateLocal(Vec3 euler) { setLocalRotation(localRot_ * eulerToQuat(euler)); }
  Vec3 forward() const { return forwardOf(rotation()); }
  Vec3 up() const { return upOf(rotation()); }
  Vec3 right() const { return rightOf(rotation()); }
  const Mat4& localToWorld() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  const Mat4& worldToLocal() const;
  // From now on the host's layoutVersion moves whenever this object changes in a way a UI layout
  // reads: its local position, a child added or removed, a component attached, its parent
  // changed, its destruction asked for. Set for the objects of UI trees (it stays set).
  void watchLayout() { layoutWatched_ = true; }
  bool layoutWatched() const { return layoutWatched_; }

  // --- components ---
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  void attach(std::unique_ptr<Component> c);
  // The first component that is a T. Each answer (a miss too) is remembered until the next
  // attach, so frames that ask every frame pay a dynamic_cast only once.
  template <class T>
  T* get() const {
    const void* key = &kLookupKey<T>;
    for (const Lookup& l : lookups_)
      if (l.key == key) return static_cast<T*>(const_cast<void*>(l.found));
    T* found = nullptr;
    for (auto& c : components_)
      if ((found = dynamic_cast<T*>(c.get()))) break;
    lookups_.push_back({key, found});
    return found;
  }
  template <class T>
  T* getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  size_t componentIndex(const Component* c) const;

  // Asks the host to destroy this object (and its subtree) at the end of the frame.
  void destroy();

  // Used by hosts: takes ownership of a child / gives it away without notifications.
  void adoptChild(std::unique_ptr<Object> child, size_t index = SIZE_MAX);
  std::unique_ptr<Object> releaseChild(Object* child);
  void markDestroyed();
  void setHost(ObjectHost* h);
  // Colliders registered with the host's physics in this object's subtree (the host counts
  // them): a move of a subtree without any has nothing to mark.
  uint32_t collidersBelow() const { return collidersBelow_; }
  void countColliders(int delta);

 private:
  template <class T>
  static constexpr char kLookupKey = 0;  // its address names T
  struct Lookup {
    const void* key;
    const void* found;
  };

  void transformChanged();
  void invalidateSubtree();
  // Every active flag from here up, remembered against the host's activity version.
  bool chainActive() const;
  void layoutChanged();

  ObjectHost* host_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyed_ = false;
  bool layoutWatched_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<Lookup> lookups_;
  uint32_t collidersBelow_ = 0;

  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Mat4 inverse_{1};
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable uint64_t activeAt_ = ~uint64_t{0};  // the activity version the two below are of
  mutable bool chainActive_ = false;
  mutable bool activeInHierarchy_ = false;
};

}  // namespace bc
