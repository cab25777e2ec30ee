/*
 * Moves bodies, finds what their boxes touch or enter, and tells the behaviours involved.
 * Colliders sit in numbered slots that index the spatial hash, the collider table and the dirty
 * flags alike. A step first refreshes the boxes of dirty colliders, then runs each usable body in
 * turn through movement, solid contacts and trigger tests. Those stages only queue events;
 * handlers run in deliver, once the last body is done, so no handler changes the scene in the
 * middle of a step. Contact tests are kept on the body from step to step, so that a resting or
 * sliding body repeats little work.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/behaviour/behaviour.h"

namespace bc {

namespace {

constexpr float kContactSkin = 0.02f;

// A childless root can contain nothing but itself, which spares most bodies the walk up the parent
// chain.
bool inSubtree(const Object& root, const Object& o) {
  if (root.childCount() == 0) return &o == &root;
  for (const Object* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a fresh test but never
// reuses a wrong answer. Padding would hold arbitrary bytes, hence the assertion.
bool sameBits(const Obb& a, const Obb& b) {
  static_assert(sizeof(Obb) == 10 * sizeof(float), "an Obb is its floats, no padding");
  return std::memcmp(&a, &b, sizeof(Obb)) == 0;
}

// Same turn and size: the boxes differ in their centres at most.
bool sameShape(const Obb& a, const Obb& b) {
  return std::memcmp(&a.halfExtents, &b.halfExtents, sizeof(Vec3)) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof(Quat)) == 0;
}

Contact contactWith(Collider& other) {
  return Contact{&other, &other.object(), other.object().tag()};
}

}  // namespace

// Absolute values keep the half extents positive under mirrored scales: size 2 at scale -3 gives a
// half extent of 3.
Obb Collider::worldBox() const {
  const Object& o = object();
  const Vec3 s = glm::abs(o.lossyScale());
  return Obb{o.transformPoint(center), glm::abs(size) * 0.5f * s, o.rotation()};
}

PhysicsWorld::PhysicsWorld() : hash_(8.0f) {}

// Freed slots are reused before the table grows. The count on the object must be raised here,
// because markDirty skips subtrees whose count is zero.
void PhysicsWorld::addCollider(Collider& c) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    colliders_[slot] = &c;
  } else {
    slot = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    dirtyFlag_.push_back(0);
  }
  c.slot = slot;
  c.object().countColliders(1);
  dirtyFlag_[slot] = 0;
  // Inserted lazily: the collider's fields (size, centre) are bound after it is attached.
  dirtyFlag_[slot] = 1;
  dirty_.push_back(&c);
}

void PhysicsWorld::addBody(Body& b) {
  bodies_.push_back(&b);
}

void PhysicsWorld::markDirty(Object& obj) {
  if (!obj.collidersBelow()) return;
  // The object's own colliders are the count below it less its children's.
  uint32_t own = obj.collidersBelow();
  // With 5 colliders counted here and children holding 2 and 2, one is the object's own.
  for (auto& ch : obj.children()) own -= ch->collidersBelow();
  const auto mark = [&](Collider* c) {
    if (c && c->slot != UINT32_MAX && !dirtyFlag_[c->slot]) {
      dirtyFlag_[c->slot] = 1;
      dirty_.push_back(c);
    }
  };
  // A single collider comes from the remembered lookup; get returns just the first match, so
  // several need the full scan.
  if (own == 1) {
    mark(obj.get<Collider>());
  } else if (own > 1) {
    for (auto& comp : obj.components()) mark(dynamic_cast<Collider*>(comp.get()));
  }
  for (auto& ch : obj.children()) markDirty(*ch);
}

// Objects are matched one by one, not through their parents, so the list must name every object of
// a dying subtree. They must still exist during the call, since their components are read here.
void PhysicsWorld::remove(const std::vector<const Object*>& dead) {
  auto isDead = [&](const Component* c) {
    return std::find(dead.begin(), dead.end(), &c->object()) != dead.end();
  };
  for (auto& c : colliders_) {
    if (c && isDead(c)) {
      if (hash_.contains(c->slot)) hash_.remove(c->slot);
      dirtyFlag_[c->slot] = 0;
      freeSlots_.push_back(c->slot);
      for (Body* b : bodies_) {
        std::erase(b->inside, c);
        std::erase(b->touching, c);
        std::erase_if(b->tested_, [&](const Body::TestedContact& t) { return t.other == c; });
      }
      // A pointer left in the list would be dereferenced by the next refresh.
      std::erase(dirty_, c);
      // The entry is nulled rather than erased, so the other colliders keep their slot numbers.
      c = nullptr;
    }
  }
  std::erase_if(bodies_, [&](Body* b) { return isDead(b); });
}

bool PhysicsWorld::usable(const Collider* c) const {
  if (!c || !c->enabled()) return false;
  if (dirtyFlag_[c->slot]) return c->object().activeInHierarchy();
  // Activity changes mark the colliders below; destruction does not, and is asked for here.
  return c->active_ && !c->object().destroyed();
}

Obb PhysicsWorld::boxOf(const Collider& c) const {
  // Centre and size are public fields that can change without a dirty mark, so they are compared
  // as well.
  if (!dirtyFlag_[c.slot] && c.center == c.boxCenter_ && c.size == c.boxSize_) return c.box_;
  return c.worldBox();
}

// Inactive colliders are put in the hash too; usable filters them out when candidates are
// examined.
void PhysicsWorld::refreshDirty() {
  for (Collider* c : dirty_) {
    dirtyFlag_[c->slot] = 0;
    c->box_ = c->worldBox();
    c->boxCenter_ = c->center;
    c->boxSize_ = c->size;
    c->active_ = c->object().activeInHierarchy();
    const Aabb box = c->box_.bounds();
    if (hash_.contains(c->slot))
      hash_.update(c->slot, box);
    else
      hash_.insert(c->slot, box);
  }
  dirty_.clear();
}

void PhysicsWorld::step(float dt) {
  refreshDirty();
  events_.clear();
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Body& body = *bodies_[i];
    if (!body.isActiveAndEnabled()) {
      // Forgetting the last pose keeps a body that wakes up elsewhere from sweeping through
      // everything in between.
      body.hasLast = false;
      continue;
    }
    Collider* own = body.object().get<Collider>();
    if (!usable(own)) continue;
    stepBody(body, *own, dt);
  }
  // Bodies moved during the step: their boxes are re-inserted next step.
  deliver();
}

void PhysicsWorld::stepBody(Body& body, Collider& own, float dt) {
  Object& obj = body.object();
  if (body.useGravity) {
    // Velocity changes before position, so the new speed already counts: from rest, with gravity
    // -9.81 and dt 0.02, velocity becomes -0.1962 and the body drops about 0.0039.
    body.velocity.y += body.gravity * dt;
    obj.setPosition(obj.position() + body.velocity * dt);
  } else if (body.velocity != Vec3(0)) {
    obj.setPosition(obj.position() + body.velocity * dt);
  }
  // A body that has not moved since the refresh still has the box worked out there.
  Obb now = boxOf(own);
  const Obb start = body.hasLast ? body.last : now;

  const Vec3 reach = now.reach();
  Aabb sweep =
      merge(start.boundsWith(sameShape(start, now) ? reach : start.reach()), now.boundsWith(reach));
  // The query covers the whole path from the last pose to the new one, with a margin wider than
  // the skin used by the contact test.
  hash_.query(expand(sweep, kContactSkin * 2), candidates_);

  nowInside_.clear();
  nowTouching_.clear();
  tested_.clear();
  body.grounded = false;
  // Solids first, so resting moves the box before triggers are tested against it.
  for (uint32_t id : candidates_) {
    Collider* c = colliders_[id];
    if (c == &own || !usable(c) || c->isTrigger || own.isTrigger) continue;
    if (inSubtree(obj, c->object())) continue;
    // The box is passed as it stands now, so after a push the remaining solids are tested against
    // the raised body.
    const ObbContact hit = contactFor(body, *c, now, boxOf(*c), body.useGravity);
    if (!hit.overlaps) continue;
    if (body.useGravity) {
      const float pen = hit.penetration;
      // A body 2 high falling at 10 with dt 0.02 may be lifted by at most 2 + 0.2 + 0.02 = 2.22. A
      // deeper overlap moves nothing but still counts as touching.
      const float maxStep = now.halfExtents.y * 2 + std::fabs(body.velocity.y * dt) + kContactSkin;
      if (pen > 0 && pen <= maxStep) {
        obj.setPosition(obj.position() + Vec3(0, pen, 0));
        now.center.y += pen;
        // Upward speed survives the push, so a rising body is not stopped by a floor it still
        // overlaps.
        if (body.velocity.y < 0) body.velocity.y = 0;
        body.grounded = true;
      }
    }
    nowTouching_.push_back(c);
  }
  // contactFor reads the body's list while filling the shared one, so they can change places only
  // after the last solid test.
  body.tested_.swap(tested_);
  // A new body hands back an empty buffer: sized at once, so the next body's tests do not grow it
  // again by doubling.
  if (tested_.capacity() < body.tested_.capacity()) tested_.reserve(body.tested_.capacity());
  for (uint32_t id : candidates_) {
    Collider* c = colliders_[id];
    if (c == &own || !usable(c)) continue;
    // One trigger of the two is enough, so a trigger body also records the solid colliders it
    // enters.
    if (!c->isTrigger && !own.isTrigger) continue;
    if (inSubtree(obj, c->object())) continue;
    if (sweptOverlaps(start, now.center, boxOf(*c))) nowInside_.push_back(c);
  }

  // Only entries raise an event. Leaving just drops the collider from the list, so coming back
  // reports it again.
  for (Collider* c : nowInside_)
    if (std::find(body.inside.begin(), body.inside.end(), c) == body.inside.end())
      events_.push_back({Event::Trigger, &own, c});
  for (Collider* c : nowTouching_) {
    const bool was =
        std::find(body.touching.begin(), body.touching.end(), c) != body.touching.end();
    events_.push_back({was ? Event::Stay : Event::Begin, &own, c});
  }
  for (Collider* c : body.touching)
    if (std::find(nowTouching_.begin(), nowTouching_.end(), c) == nowTouching_.end())
      events_.push_back({Event::End, &own, c});
  body.inside.assign(nowInside_.begin(), nowInside_.end());
  body.touching.assign(nowTouching_.begin(), nowTouching_.end());
  // Stored after any push, so the next sweep starts from where the body came to rest.
  body.last = now;
  body.hasLast = true;
}

// Tries three levels of reuse: identical boxes return the old answer, boxes that only shifted keep
// their axes and recompute from the new centres, and a turn or resize starts over. Each path
// appends to the new list, or the next step would have nothing to reuse.
ObbContact PhysicsWorld::contactFor(const Body& body, const Collider& c, const Obb& now,
                                    const Obb& box, bool pushed) {
  for (const Body::TestedContact& t : body.tested_) {
    if (t.other != &c || t.pushed != pushed) continue;
    if (sameBits(t.body, now) && sameBits(t.box, box)) {
      tested_.push_back(t);
      return t.answer;
    }
    if (sameShape(t.body, now) && sameShape(t.box, box)) {
      const ObbContact hit = contactOf(t.axes, now.center, box.center);
      tested_.push_back({&c, now, box, pushed, t.axes, hit});
      return hit;
    }
    break;
  }
  // Only a falling body is pushed out, straight up.
  const ObbContactAxes axes = contactAxes(now, box, kContactSkin, pushed ? Vec3(0, 1, 0) : Vec3(0));
  const ObbContact hit = contactOf(axes, now.center, box.center);
  tested_.push_back({&c, now, box, pushed, axes, hit});
  return hit;
}

const std::vector<Behaviour*>& PhysicsWorld::behavioursOf(Collider& c) {
  const Object& o = c.object();
  // The stored count starts at SIZE_MAX, so the first call builds the list.
  if (c.behavioursOf_ != o.components().size()) {
    c.behaviours_.clear();
    for (auto& comp : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) c.behaviours_.push_back(b);
    c.behavioursOf_ = o.components().size();
  }
  return c.behaviours_;
}

namespace {

// Activity is checked once per object, but the enabled flag before each call, so a handler can
// switch off a later behaviour of the same object.
template <class Fn>
void forBehaviours(const Object& o, const std::vector<Behaviour*>& behaviours, Fn&& fn) {
  if (!o.activeInHierarchy()) return;
  for (size_t i = 0; i < behaviours.size(); ++i)
    if (Behaviour* b = behaviours[i]; b->enabled()) fn(*b);
}

}  // namespace

// For a trigger entry the other object hears first, then the body's; for contact begin and stay
// the body's object comes first.
void PhysicsWorld::deliver() {
  for (const Event& e : events_) {
    Object& a = e.a->object();
    Object& b = e.b->object();
    const Contact withB = contactWith(*e.b);
    const Contact withA = contactWith(*e.a);
    // Each list is taken when its turn comes: a handler may have added behaviours.
    switch (e.kind) {
      case Event::Trigger:
        forBehaviours(b, behavioursOf(*e.b), [&](Behaviour& h) { h.onTriggerEnter(withA); });
        forBehaviours(a, behavioursOf(*e.a), [&](Behaviour& h) { h.onTriggerEnter(withB); });
        break;
      case Event::Begin:
        forBehaviours(a, behavioursOf(*e.a), [&](Behaviour& h) { h.onContactBegin(withB); });
        forBehaviours(b, behavioursOf(*e.b), [&](Behaviour& h) { h.onContactBegin(withA); });
        break;
      case Event::Stay:
        forBehaviours(a, behavioursOf(*e.a), [&](Behaviour& h) { h.onContactStay(withB); });
        forBehaviours(b, behavioursOf(*e.b), [&](Behaviour& h) { h.onContactStay(withA); });
        break;
      case Event::End:
        // End is delivered even when the other side went inactive: it no longer touches.
        for (Behaviour* h : behavioursOf(*e.a))
          if (h->enabled()) h->onContactEnd(withB);
        break;
    }
  }
}

}  // namespace bc
