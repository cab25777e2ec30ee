// Box colliders and bodies.
//
// A Collider is a box (centre and size in the object's local space) oriented with its object.
// A trigger collider reports entries; a solid one blocks falling bodies and reports contacts.
// A Body marks its object's collider as moving: it is swept each step, it enters triggers, it gets
// contacts with solid colliders, and with gravity on it falls and rests on solid colliders.
#pragma once

#include <vector>

#include "platform/geometry/obb.h"
#include "platform/object/component.h"

namespace bc {

class Behaviour;

class Collider : public Component {
 public:
  Vec3 center{0};
  Vec3 size{1};
  bool isTrigger = false;

  Obb worldBox() const;
  uint32_t slot = UINT32_MAX;  // index in the physics world, set on registration

 private:
  friend class PhysicsWorld;
  // What the physics world last worked out from the object's pose and activity; good while the
  // collider is not marked dirty and centre and size are as they were.
  Obb box_{};
  Vec3 boxCenter_{0}, boxSize_{0};
  bool active_ = false;
  // The behaviours of the object, as of its component count (components are only ever added).
  std::vector<Behaviour*> behaviours_;
  size_t behavioursOf_ = SIZE_MAX;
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

 private:
  friend class PhysicsWorld;
  // The exact contact tests of the last step: a body at rest asks the same ones every step, and
  // an answer depends on nothing but the two boxes and whether the body is pushed out. A body
  // moving without turning over a still floor keeps the axes of the test.
  struct TestedContact {
    const Collider* other;
    Obb body, box;
    bool pushed;
    ObbContactAxes axes;
    ObbContact answer;
  };
  std::vector<TestedContact> tested_;
};

}  // namespace bc
