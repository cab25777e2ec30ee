#include "core/KeptTemplate.h"

#include <functional>
#include <vector>

#include "platform/object/component.h"

namespace {

// Deep copy into a tree without a host, in the two passes a World copy makes: first every
// object, then the components with their fields, so references inside the tree find their copy.
std::unique_ptr<bc::Object> copyDetached(const bc::Object& src) {
  bc::CopyMap map;
  std::vector<std::pair<const bc::Object*, bc::Object*>> order;
  std::function<std::unique_ptr<bc::Object>(const bc::Object&)> build = [&](const bc::Object& s) {
    auto obj = std::make_unique<bc::Object>(nullptr, s.name());
    obj->setTag(s.tag());
    obj->setActive(s.activeSelf());
    obj->setLocalPosition(s.localPosition());
    obj->setLocalRotation(s.localRotation());
    obj->setLocalScale(s.localScale());
    map[&s] = obj.get();
    order.emplace_back(&s, obj.get());
    for (const auto& child : s.children()) obj->adoptChild(build(*child));
    return obj;
  };
  auto root = build(src);
  // The root keeps the source's world pose, as a template copy does.
  root->setLocalPosition(src.position());
  root->setLocalRotation(src.rotation());
  root->setLocalScale(src.lossyScale());

  struct Pending {
    bc::Component* to;
    const bc::Component* from;
    const bc::ClassInfo* info;
  };
  std::vector<Pending> comps;
  for (auto [from, to] : order) {
    for (const auto& comp : from->components()) {
      const bc::ClassInfo* info = comp->classInfo();
      if (!info) continue;  // an unregistered component cannot be copied by any world either
      auto copy = info->create();
      copy->setEnabled(comp->enabled());
      comps.push_back({copy.get(), comp.get(), info});
      to->attach(std::move(copy));
    }
  }
  for (auto& c : comps)
    for (const auto& field : c.info->fields) field.copy(*c.to, *c.from, map);
  // No class info on the copies: the world that copies them next finds it in its own registry
  // by type, so this tree never points into a registry that may be gone.
  return root;
}

}  // namespace

KeptTemplate& KeptTemplate::operator=(const bc::Object* source) {
  if (source == kept_.get()) return *this;
  kept_ = source ? copyDetached(*source) : nullptr;
  return *this;
}
