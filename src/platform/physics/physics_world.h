// The physics step of a World (frame step 3).
//
// Per active body: gravity moves it (velocity.y += gravity * dt), then it is pushed up out of
// solid colliders it sank into (resting on floors); a push larger than its height plus the
// frame's fall is a side hit and is not resolved. Triggers are tested against the box swept from
// the body's last pose to its new one, so volumes thinner than a frame's travel are still entered.
// Events are collected first and delivered after the step, in body order: trigger entries (to the
// behaviours of both objects), then contact begin / stay / end (to the body's object and the
// other's). Colliders in a body's own subtree are ignored.
//
// Broadphase: every collider's world box lives in a uniform spatial hash; a collider is
// re-inserted only when its object (or a parent) moved, so a frame costs the number of bodies and
// moved colliders, not all pairs.
#pragma once

#include <vector>

#include "platform/geometry/spatial_hash.h"
#include "platform/physics/collider.h"

namespace bc {

class PhysicsWorld {
 public:
  PhysicsWorld();
  void addCollider(Collider& c);
  void addBody(Body& b);
  void remove(const std::vector<const Object*>& dead);
  // The object (or a parent of it) moved or changed activation.
  void markDirty(Object& obj);
  void step(float dt);

  size_t colliderCount() const { return colliders_.size(); }

 private:
  struct Event {
    enum Kind : uint8_t { Trigger, Begin, Stay, End } kind;
    Collider* a;  // the body's collider
    Collider* b;  // the other collider
  };
  void refreshDirty();
  void stepBody(Body& body, Collider& own, float dt);
  // Enabled, and active as of its last refresh unless it moved (or changed activity) since.
  bool usable(const Collider* c) const;
  // The collider's world box: the one worked out at its last refresh while that still holds.
  Obb boxOf(const Collider& c) const;
  // contactOf(now, box, skin, up or none), or the answer the body got last step to the same.
  ObbContact contactFor(const Body& body, const Collider& c, const Obb& now, const Obb& box,
                        bool pushed);
  static const std::vector<Behaviour*>& behavioursOf(Collider& c);
  void deliver();

  std::vector<Collider*> colliders_;  // by slot; null for freed slots
  std::vector<uint32_t> freeSlots_;
  std::vector<Body*> bodies_;
  std::vector<Collider*> dirty_;
  std::vector<uint8_t> dirtyFlag_;  // by slot
  SpatialHash hash_;
  std::vector<uint32_t> candidates_;
  std::vector<Collider*> nowInside_, nowTouching_;
  std::vector<Body::TestedContact> tested_;  // this step's, handed to the body after its step
  std::vector<Event> events_;
};

}  // namespace bc
