// Box colliders and bodies.
//
// A Collider is a box (centre and size in the object's local space) oriented with its object.
// A trigger collider reports entries; a solid one blocks falling bodies and reports contacts.
// A Body marks its object's collider as moving: it is swept each step, it enters triggers, it gets
// contacts with solid colliders, and with gravity on it falls and rests on solid colliders.
#pragma once

#include "platform/geometry/obb.h"
#include "platform/object/component.h"

namespace bc {

class Collider : public Component {
 public:
  Vec3 center{0};
  Vec3 size{1};
  bool isTrigger = false;

  Obb worldBox() const;
  uint32_t slot = UINT32_MAX;  // index in the physics world, set on registration
};

class Body : public Component {
 public:
  bool useGravity = false;
  Vec3 velocity{0};
  float gravity = -9.81f;

  // Working state of the physics step.
  bool grounded = false;
  bool hasLast = false;
  Obb last{};
  std::vector<Collider*> inside;    // triggers (or, for a trigger body, anything) overlapped
  std::vector<Collider*> touching;  // solid colliders in contact
};

}  // namespace bc
