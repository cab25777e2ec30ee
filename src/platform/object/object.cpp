/*
 * Keeps a tree of objects whose world poses and active flags are computed on demand and cached.
 * Parents own their children, and reparenting passes that ownership from a release call to an
 * adopt call. Changing a local pose marks the subtree stale, and the next read rebuilds it from
 * the ancestors down. Active flags are instead checked against a version number held by the host,
 * which also hears of structure, layout and transform changes.
 */
#include "platform/object/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/component.h"
#include "platform/object/object_host.h"

namespace bc {

Component::~Component() = default;

Object::Object(ObjectHost* host, std::string name)
    : host_(host), id_(host ? host->nextObjectId() : 0), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::chainActive() const {
  // Without a host there is no version to cache against, so the ancestors are walked on each call.
  if (!host_) {
    for (const Object* o = this; o; o = o->parent_)
      if (!o->active_) return false;
    return true;
  }
  if (activeAt_ != host_->activityVersion()) {
    chainActive_ = active_ && (!parent_ || parent_->chainActive());
    // chainActive_ leaves out the template and destroyed tests because children build on it; only
    // the answer for this object adds them.
    activeInHierarchy_ = chainActive_ && !host_->isTemplateHost() && !destroyed_;
    activeAt_ = host_->activityVersion();
  }
  return chainActive_;
}

// The comma runs chainActive() just to refresh activeInHierarchy_, which is then read. An object
// without a host is never active here.
bool Object::activeInHierarchy() const {
  // Asked every frame for every behaviour, and changed a few times a run.
  return host_ && (chainActive(), activeInHierarchy_);
}

bool Object::isTemplate() const {
  return host_ && host_->isTemplateHost();
}

void Object::layoutChanged() {
  if (layoutWatched_ && host_) host_->layoutChanged();
}

void Object::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (!host_) return;
  // The version has to move on before activeChanged, or code reached from there could read flags
  // cached before the switch.
  host_->activityChanged();
  host_->activeChanged(*this);
}

void Object::setHost(ObjectHost* h) {
  host_ = h;
  activeAt_ = ~uint64_t{0};  // a version of the old host means nothing to the new one
  for (auto& c : children_) c->setHost(h);
}

// Only flags the subtree; nothing is detached or freed here.
void Object::markDestroyed() {
  if (host_) host_->activityChanged();
  destroyed_ = true;
  for (auto& c : children_) c->markDestroyed();
}

// Hands the request to the host and leaves destroyed_ alone; markDestroyed sets that.
void Object::destroy() {
  if (destroyed_ || !host_) return;
  layoutChanged();
  host_->requestDestroy(*this);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

std::string Object::path() const {
  std::vector<const Object*> chain;
  for (const Object* o = this; o; o = o->parent_) chain.push_back(o);
  std::string p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p += '/';
    p += (*it)->name_;
  }
  return p;
}

// Empty parts are skipped, so a leading slash does not restart at the root: "/a//b" equals "a/b"
// from this object. An empty path gives this object, ".." above the root gives nullptr, and the
// first child with a matching name wins without backtracking.
Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const Object* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Object*>(cur);
}

// Adjusts this object and its ancestors, so each count covers a whole subtree. The sum is done in
// 64 signed bits so a negative delta works: 3 with -2 gives 1.
void Object::countColliders(int delta) {
  for (Object* o = this; o; o = o->parent_)
    o->collidersBelow_ = static_cast<uint32_t>(static_cast<int64_t>(o->collidersBelow_) + delta);
}

// Takes ownership of a non-null child; an index at or past the end appends. A child arriving with
// 2 colliders adds 2 to this object and each ancestor, while its own count stays.
void Object::adoptChild(std::unique_ptr<Object> child, size_t index) {
  if (host_) host_->structureChanged();
  layoutChanged();
  child->parent_ = this;
  child->invalidateSubtree();  // its cached world pose was under its old parent
  if (child->collidersBelow_) countColliders(static_cast<int>(child->collidersBelow_));
  if (index >= children_.size())
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// The caller receives ownership, and dropping the result destroys the subtree. Returns nullptr
// unless child is a direct child. Its own collider count is kept so that adoptChild can add it
// elsewhere.
std::unique_ptr<Object> Object::releaseChild(Object* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  if (host_) host_->structureChanged();
  layoutChanged();
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  if (owned->collidersBelow_) countColliders(-static_cast<int>(owned->collidersBelow_));
  return owned;
}

void Object::setParent(Object* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  for (Object* p = newParent; p; p = p->parent_)
    if (p == this) return;  // refuse cycles
  layoutChanged();          // a root's place among the canvases, say
  // The world pose must be read before the release, while the old parent chain still defines it.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  std::unique_ptr<Object> self = parent_ ? parent_->releaseChild(this) : host_->releaseRoot(*this);
  if (!self) return;
  if (newParent)
    newParent->adoptChild(std::move(self));
  else
    host_->adoptRoot(std::move(self));
  // Otherwise the local values stay and the object moves with its new parent. World scale 6 under
  // a parent of scale 2 becomes local 3; a zero parent axis gives 0 instead of a division by zero.
  if (keepWorldPose) {
    const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
    localScale_ =
        Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    localRot_ = newParent ? glm::inverse(newParent->rotation()) * wr : wr;
    localPos_ = newParent ? newParent->inverseTransformPoint(wp) : wp;
  }
  transformChanged();
  if (host_) host_->activeChanged(*this);
}

void Object::attach(std::unique_ptr<Component> c) {
  // object_ is set and the component stored before onAttach, so that hook can use object() and the
  // host. The host hears of the component only afterwards.
  c->object_ = this;
  if (host_) host_->structureChanged();
  layoutChanged();
  Component& ref = *c;
  components_.push_back(std::move(c));
  lookups_.clear();  // a miss may now be a hit, and an earlier T may now come first
  ref.onAttach();
  if (host_) host_->componentAttached(ref);
}

size_t Object::componentIndex(const Component* c) const {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == c) return i;
  return SIZE_MAX;
}

// --- transform ---

void Object::invalidateSubtree() {
  // A pose is cached only after its parent's, so below a stale one every pose is stale already.
  if (worldDirty_) return;
  worldDirty_ = inverseDirty_ = true;
  for (auto& c : children_) c->invalidateSubtree();
}

void Object::transformChanged() {
  invalidateSubtree();
  if (host_) host_->transformChanged(*this);
}

void Object::setLocalPosition(Vec3 p) {
  localPos_ = p;
  transformChanged();
  layoutChanged();  // a turn or a scale moves nothing a layout places
}

void Object::setLocalRotation(Quat q) {
  localRot_ = glm::normalize(q);
  transformChanged();
}

void Object::setLocalScale(Vec3 s) {
  localScale_ = s;
  transformChanged();
}

const Mat4& Object::localToWorld() const {
  if (worldDirty_) {
    // Scale applies first, then rotation, then translation: with scale 2 and position (1, 0, 0),
    // the local point (1, 0, 0) lands on (3, 0, 0).
    Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) *
                 glm::scale(Mat4(1), localScale_);
    if (parent_) {
      world_ = parent_->localToWorld() * local;
      // Rotation is carried as its own quaternion, so it need not be extracted from a matrix that
      // also holds scale.
      worldRot_ = glm::normalize(parent_->rotation() * localRot_);
    } else {
      world_ = local;
      worldRot_ = localRot_;
    }
    worldDirty_ = false;
  }
  return world_;
}

Vec3 Object::position() const {
  return Vec3(localToWorld()[3]);
}

Quat Object::rotation() const {
  localToWorld();
  return worldRot_;
}

// Multiplies scales axis by axis and ignores rotation, so skew from a rotated child under an
// uneven scale does not show.
Vec3 Object::lossyScale() const {
  const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
  return ps * localScale_;
}

Vec3 Object::transformPoint(Vec3 local) const {
  return Vec3(localToWorld() * Vec4(local, 1));
}

// localToWorld() must run first: it refreshes the matrix but leaves inverseDirty_ set, so the
// inverse is computed only when asked for.
const Mat4& Object::worldToLocal() const {
  const Mat4& m = localToWorld();
  if (inverseDirty_) {
    inverse_ = glm::inverse(m);
    inverseDirty_ = false;
  }
  return inverse_;
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocal() * Vec4(world, 1));
}

void Object::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

// World rotation is parent times local, so the parent's inverse goes on the left: 120 degrees
// about y under a parent at 90 is stored as 30.
void Object::setRotation(Quat q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

}  // namespace bc
