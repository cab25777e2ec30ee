// Components: what is attached to an object (behaviours, colliders, renderers, widgets, ...).
//
// Every component class that a scene file may name is registered with a field table
// (platform/scene/fields.h) so the loader can set its fields and copies can duplicate them.
#pragma once

#include <string>

#include "platform/object/object.h"

namespace bc {

struct ClassInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  bool attached() const { return object_ != nullptr; }
  ObjectHost& host() const { return *object_->host(); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  // Enabled and on an object that is active in the scene.
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

  const ClassInfo* classInfo() const { return classInfo_; }
  void setClassInfo(const ClassInfo* ci) { classInfo_ = ci; }

  // Called once when the component is attached to its object.
  virtual void onAttach() {}

 private:
  friend class Object;
  Object* object_ = nullptr;
  bool enabled_ = true;
  const ClassInfo* classInfo_ = nullptr;
};

}  // namespace bc
