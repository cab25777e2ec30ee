// The table of component classes that scene files may name.
//
// The app registers every platform and game class once at start-up; each class's static
// `describe(Fields<T>&)` (optional) declares its scene-set fields and callable methods.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <typeindex>

#include "platform/scene/fields.h"

namespace bc {

class ComponentRegistry {
 public:
  template <class T>
  ClassInfo& add(std::string name) {
    ClassInfo& info = classes_.emplace_back();
    info.name = name;
    info.create = [] { return std::make_unique<T>(); };
    if constexpr (requires(Fields<T> & f) { T::describe(f); }) {
      Fields<T> f(info);
      T::describe(f);
    }
    byName_[std::move(name)] = &info;
    byType_[std::type_index(typeid(T))] = &info;
    return info;
  }

  const ClassInfo* find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
  }
  const ClassInfo* infoFor(const Component& c) const {
    if (c.classInfo()) return c.classInfo();
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
  }
  template <class T>
  const ClassInfo* infoOf() const {
    auto it = byType_.find(std::type_index(typeid(T)));
    return it == byType_.end() ? nullptr : it->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    return out;
  }

 private:
  std::deque<ClassInfo> classes_;  // stable addresses
  std::map<std::string, const ClassInfo*> byName_;
  std::map<std::type_index, const ClassInfo*> byType_;
};

}  // namespace bc
