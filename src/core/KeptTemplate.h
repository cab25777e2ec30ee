// A template tree that outlives the scene it came from.
//
// Templates belong to the World that loaded them and are freed with it, but the chosen car has to
// travel from the home scene to a stage scene. Assigning a template to a KeptTemplate deep-copies
// it into a detached tree owned here; reading gives that copy, which a World can instantiate like
// any template. The copy keeps no tie to the source world: references that point inside the tree
// are re-pointed to the copy, and its components look up their class in the copying world's
// registry (by type), so the kept tree stays valid after the source world and its registry are
// gone. References from the tree to objects outside it are not followed; car templates have none.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/object/object.h"
#include "platform/scene/fields.h"

class KeptTemplate {
 public:
  KeptTemplate() = default;
  explicit KeptTemplate(std::nullptr_t) {}
  KeptTemplate(const KeptTemplate&) = delete;
  KeptTemplate& operator=(const KeptTemplate&) = delete;

  // Copies the tree of `source` (nullptr / an empty template: nothing kept).
  KeptTemplate& operator=(const bc::Object* source);
  KeptTemplate& operator=(const bc::Template& source) { return *this = source.root; }
  KeptTemplate& operator=(std::nullptr_t) {
    return *this = static_cast<const bc::Object*>(nullptr);
  }

  const bc::Object* get() const { return kept_.get(); }
  const bc::Object& operator*() const { return *kept_; }
  const bc::Object* operator->() const { return kept_.get(); }
  explicit operator bool() const { return kept_ != nullptr; }

 private:
  std::unique_ptr<bc::Object> kept_;
};
