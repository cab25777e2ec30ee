/*
 * Runs a scene's object tree: building and copying objects, creating their behaviours, stepping
 * them each frame and freeing them. Objects report changes to their host, and World passes these
 * on to physics and to creation, while TemplateLibrary ignores most of them so that its trees stay
 * inert. Creation handlers wait for createAll(); from then on, new or newly activated behaviours
 * are created as they appear. Creation also puts a behaviour on updateList_, which the per-frame
 * steps walk. Destruction is only queued by requestDestroy(), and flushDestroyed() clears each
 * system's pointers before it frees the objects.
 */
#include "platform/scene/world.h"

#include <algorithm>

namespace bc {

// --- TemplateLibrary ---

ObjectId TemplateLibrary::nextObjectId() {
  // Drawn from the World's counter, so template objects and scene objects share one sequence and
  // do not collide.
  return world_.nextObjectId();
}

// Only the class info is filled in: nothing is registered with physics and no creation handler
// runs.
void TemplateLibrary::componentAttached(Component& c) {
  if (!c.classInfo()) c.setClassInfo(world_.registry().infoFor(c));
}

// Hands ownership to the caller, or returns null when obj is not a root here, for instance because
// it has a parent.
std::unique_ptr<Object> TemplateLibrary::releaseRoot(Object& obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &obj; });
  if (it == roots_.end()) return nullptr;
  structureChanged();
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

Object* TemplateLibrary::find(std::string_view name) const {
  for (auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

// The part before the first slash picks the root, the rest is searched below it: "/Root/Child"
// finds "Root", then "Child" in it. Only the first root of that name is tried, unlike
// World::findByPath().
Object* TemplateLibrary::findByPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  Object* root = find(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->find(path.substr(slash + 1));
}

Services& TemplateLibrary::services() {
  return world_.services();
}
RoutineScheduler& TemplateLibrary::routines() {
  return world_.routines();
}
TweenService& TemplateLibrary::tweens() {
  return world_.tweens();
}
SceneLook& TemplateLibrary::look() {
  return world_.look();
}
const FrameTime& TemplateLibrary::time() const {
  return world_.time();
}
Object& TemplateLibrary::instantiate(const Object& src, Object* parent) {
  return world_.instantiate(src, parent);
}

Object& TemplateLibrary::create(std::string name) {
  auto obj = std::make_unique<Object>(this, std::move(name));
  Object& ref = *obj;
  structureChanged();
  roots_.push_back(std::move(obj));
  return ref;
}

// --- World ---

World::World(std::string name, Services& services, const ComponentRegistry& registry)
    : name_(std::move(name)), services_(services), registry_(registry), templates_(*this) {}

World::~World() {
  // Members are destroyed in reverse order, so physics_ goes before roots_. The flag keeps
  // notifications sent while the tree is freed from reaching it or creating behaviours.
  tearingDown_ = true;
  // Routines first: their frames may hold pointers into the tree.
  routines_.clear();
}

Object& World::createObject(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(this, std::move(name));
  Object& ref = *obj;
  ++objectCount_;
  if (parent) {
    parent->adoptChild(std::move(obj));
  } else {
    structureChanged();
    roots_.push_back(std::move(obj));
  }
  return ref;
}

// Leaves objectCount_ alone; createObject() and copyTree() do the counting themselves.
void World::adoptRoot(std::unique_ptr<Object> obj) {
  structureChanged();
  roots_.push_back(std::move(obj));
}

std::unique_ptr<Object> World::releaseRoot(Object& obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &obj; });
  if (it == roots_.end()) return nullptr;
  structureChanged();
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

Object* World::findByPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  // Goes on to the next root of the same name when the rest of the path is not found under this
  // one.
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Object* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

void World::transformChanged(Object& obj) {
  if (!tearingDown_) physics_.markDirty(obj);
}

void World::activeChanged(Object& obj) {
  if (tearingDown_) return;
  physics_.markDirty(obj);
  // Behaviours under an inactive object were passed over by createSubtree(); this catches up on
  // them. Those already created are skipped, so switching an object off and on runs no handler
  // twice.
  if (createdAll_ && obj.activeInHierarchy()) createSubtree(obj);
}

// Class info that is already set is kept, as for copies, where copyTree() sets it before
// attaching.
void World::componentAttached(Component& c) {
  if (!c.classInfo()) c.setClassInfo(registry_.infoFor(c));
  if (auto* col = dynamic_cast<Collider*>(&c)) physics_.addCollider(*col);
  if (auto* body = dynamic_cast<Body*>(&c)) physics_.addBody(*body);
  // A behaviour added at run time to a live object is created at once.
  if (auto* b = dynamic_cast<Behaviour*>(&c);
      b && createdAll_ && !copying_ && !tearingDown_ && b->object().activeInHierarchy()) {
    // Marked and listed before the handler runs, so a handler that leads back to createSubtree()
    // does not create this behaviour again, and behaviours it adds come later in the update order.
    b->markCreated();
    updateList_.push_back(b);
    b->onCreate();
  }
}

// Parents come before children. An inactive object ends the descent for its whole subtree.
void World::createSubtree(Object& obj) {
  if (!obj.activeInHierarchy()) return;
  // Index loops: creation handlers may add components or children.
  for (size_t i = 0; i < obj.components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj.components()[i].get());
    if (!b || b->created()) continue;
    b->markCreated();
    updateList_.push_back(b);
    b->onCreate();
  }
  for (size_t i = 0; i < obj.childCount(); ++i) createSubtree(*obj.child(i));
}

void World::createAll() {
  // Set before the walk, so behaviours that handlers attach to active objects are created at once.
  // The index loop also reaches roots added meanwhile, where created() prevents a second run.
  createdAll_ = true;
  for (size_t i = 0; i < roots_.size(); ++i) createSubtree(*roots_[i]);
}

// When copying into this World after createAll(), the caller must hold copying_ above zero, as
// instantiate() does; otherwise attach() would run creation handlers before the fields are copied.
Object& World::copyTree(const Object& src, ObjectHost& into, Object* parent, CopyMap& map) {
  // Pass 1: the objects; pass 2: components with their fields, once every copy exists.
  struct Pending {
    const Object* from;
    Object* to;
  };
  std::vector<Pending> order;
  std::function<Object&(const Object&, Object*)> build = [&](const Object& s,
                                                             Object* p) -> Object& {
    auto obj = std::make_unique<Object>(&into, s.name());
    Object& ref = *obj;
    ref.setTag(s.tag());
    if (!s.activeSelf()) ref.setActive(false);
    ref.setLocalPosition(s.localPosition());
    ref.setLocalRotation(s.localRotation());
    ref.setLocalScale(s.localScale());
    if (p)
      p->adoptChild(std::move(obj));
    else
      into.adoptRoot(std::move(obj));
    // Template copies go into another host and are not part of this World's count.
    if (&into == this) ++objectCount_;
    map[&s] = &ref;
    order.push_back({&s, &ref});
    for (auto& ch : s.children()) build(*ch, &ref);
    return ref;
  };
  Object& root = build(src, parent);
  // Every component exists before any field is copied, so references between them resolve.
  struct CompPair {
    Component* to;
    const Component* from;
    const ClassInfo* info;
  };
  std::vector<CompPair> comps;
  for (auto& [from, to] : order) {
    for (auto& comp : from->components()) {
      const ClassInfo* ci = registry_.infoFor(*comp);
      if (!ci) continue;  // unregistered components cannot be copied; the loader never makes them
      auto copy = ci->create();
      copy->setClassInfo(ci);
      copy->setEnabled(comp->enabled());
      comps.push_back({copy.get(), comp.get(), ci});
      to->attach(std::move(copy));
    }
  }
  for (auto& c : comps)
    for (auto& f : c.info->fields) f.copy(*c.to, *c.from, map);
  return root;
}

Object& World::instantiate(const Object& src, Object* parent) {
  CopyMap map;
  // A root copy takes the source's world pose; a child copy keeps the source's local pose.
  ++copying_;
  // Attaching registers colliders and bodies but creates nothing while copying_ is raised. It is a
  // counter, so the end of an inner copy would not release an outer one.
  Object& root = copyTree(src, *this, parent, map);
  --copying_;
  if (!parent) {
    // A source at local (1,0,0) under an unrotated, unscaled parent at (5,0,0) gives a root copy
    // at (6,0,0).
    root.setLocalPosition(src.position());
    root.setLocalRotation(src.rotation());
    root.setLocalScale(src.lossyScale());
  }
  // Last, so handlers see the final fields and pose. Before createAll() the copy waits for it like
  // the rest of the scene.
  if (createdAll_) createSubtree(root);
  return root;
}

// The object stays allocated until flushDestroyed(), so pointers to it hold for the rest of the
// frame; a second request is ignored.
void World::requestDestroy(Object& obj) {
  if (obj.destroyed()) return;
  structureChanged();  // a destroyed canvas is no longer laid out
  obj.markDestroyed();
  pendingDestroy_.push_back(&obj);
}

void World::collect(Object& obj, std::vector<const Object*>& out) {
  out.push_back(&obj);
  for (auto& c : obj.children()) collect(*c, out);
}

void World::flushDestroyed() {
  if (pendingDestroy_.empty()) return;
  dead_.clear();
  // Nested requests list an object twice: with parent P and child C both pending, C is collected
  // on its own and under P. Sorting and removing repeats leaves two entries, which keeps
  // objectCount_ right and allows the binary search below.
  for (Object* o : pendingDestroy_) collect(*o, dead_);
  std::sort(dead_.begin(), dead_.end());
  dead_.erase(std::unique(dead_.begin(), dead_.end()), dead_.end());
  // The systems must let go of the dead objects while these still exist; after the frees below,
  // the addresses in dead_ are no longer valid.
  routines_.removeOwners(dead_);
  tweens_.removeTargets(dead_);
  physics_.remove(dead_);
  std::erase_if(updateList_, [&](Behaviour* b) {
    return std::binary_search(dead_.begin(), dead_.end(), &b->object());
  });
  // Free the top-most destroyed objects (their subtrees go with them). Decide which they are
  // before freeing any: a pending object may sit inside another pending object's subtree.
  objectCount_ -= dead_.size();
  std::vector<Object*> tops;
  for (Object* o : pendingDestroy_)
    if (!o->parent() || !o->parent()->destroyed()) tops.push_back(o);
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  // The released owner is dropped at once, which frees the object and its subtree.
  for (Object* o : tops) {
    if (o->parent())
      o->parent()->releaseChild(o);
    else
      releaseRoot(*o);
  }
  pendingDestroy_.clear();
}

// Must come before the other frame steps, which read time_. Nothing else changes it, so both
// routine steps of a frame see the same time and frame number.
void World::beginFrame(double dt, double sinceStart, double runTime) {
  ++time_.frame;
  time_.runTime = runTime;
  time_.dt = dt;
  time_.sinceLoad += dt;
  time_.sinceStart = sinceStart;
}

void World::stepPhysics() {
  physics_.step(static_cast<float>(time_.dt));
}

void World::runUpdates() {
  // Behaviours created during the loop wait for the next frame. Indexing is needed because
  // push_back may move the list; it shrinks only in flushDestroyed(), which therefore must not be
  // called from a handler.
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updateList_[i];
    if (!b->object().destroyed() && b->isActiveAndEnabled()) b->onUpdate();
  }
}

void World::resumeRoutines() {
  routines_.resumeTimed(time_.sinceLoad, time_.frame);
}
void World::advanceTweens() {
  tweens_.advance(static_cast<float>(time_.dt));
}
void World::prepareDraw() {
  // The length is read afresh, so a behaviour created during runUpdates() can get onBeforeDraw()
  // before its first onUpdate().
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updateList_[i];
    if (!b->object().destroyed() && b->isActiveAndEnabled()) b->onBeforeDraw();
  }
}
void World::resumeEndOfFrame() {
  routines_.resumeEndOfFrame(time_.sinceLoad, time_.frame);
}

}  // namespace bc
