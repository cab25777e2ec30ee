// The contract between objects and whatever holds them (a World, or a template library).
//
// Objects tell their host when their transform or activation changes, when components come and
// go, and when they ask to be destroyed; the host owns the deferred bookkeeping.
#pragma once

#include "platform/object/object.h"

namespace bc {

struct Services;
class RoutineScheduler;
class TweenService;
struct FrameTime;

// How a scene looks as a whole: fog, ambient light and the clear colour behind everything.
struct SceneLook {
  bool fog = false;
  float fogDensity = 0.01f;  // exponential-squared fog
  Vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
  Vec4 ambient{0.35f, 0.35f, 0.4f, 1};
  Vec4 clearColor{0.1f, 0.1f, 0.15f, 1};
};

class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  // True for template libraries: their objects never run, collide or draw.
  virtual bool isTemplateHost() const = 0;
  virtual ObjectId nextObjectId() = 0;
  virtual void transformChanged(Object& obj) = 0;
  virtual void activeChanged(Object& obj) = 0;
  virtual void componentAttached(Component& c) = 0;
  virtual void requestDestroy(Object& obj) = 0;
  // The root list of the host: parenting to nullptr moves an object here.
  virtual void adoptRoot(std::unique_ptr<Object> obj) = 0;
  virtual std::unique_ptr<Object> releaseRoot(Object& obj) = 0;
  virtual Object* findByPath(std::string_view path) const = 0;
  virtual Services& services() = 0;
  virtual RoutineScheduler& routines() = 0;
  virtual TweenService& tweens() = 0;
  virtual const FrameTime& time() const = 0;
  virtual SceneLook& look() = 0;
  // Deep copy of src (a template or a live object) into this host under parent (nullptr: a root).
  // Creation handlers of the copy run before this returns.
  virtual Object& instantiate(const Object& src, Object* parent) = 0;

  // Moves whenever the shape of this host's trees changes: an object added, removed or moved to
  // another parent (roots included), a component attached, a destruction asked for. A pass that
  // walks the trees every frame may keep a flat list of them while this stays put.
  uint64_t structureVersion() const { return structureVersion_; }
  void structureChanged() { ++structureVersion_, ++activityVersion_; }
  // Moves whenever an object's activity in the scene may have changed: an active flag set, a
  // destruction asked for, any change of the structure. Objects remember activeInHierarchy
  // against it.
  uint64_t activityVersion() const { return activityVersion_; }
  void activityChanged() { ++activityVersion_; }
  // Moves whenever something a UI layout reads may have changed: a rectangle's field set through
  // its setters, or the local position of an object that watches for layout (Object::watchLayout).
  // A pass that finds this and the structure version unchanged has nothing to lay out again.
  uint64_t layoutVersion() const { return layoutVersion_; }
  void layoutChanged() { ++layoutVersion_; }

 private:
  uint64_t structureVersion_ = 0;
  uint64_t layoutVersion_ = 0;
  uint64_t activityVersion_ = 0;
};

// Per-frame timing of a World.
struct FrameTime {
  double dt = 0;          // duration of the previous frame, seconds
  double sinceLoad = 0;   // seconds since the scene was loaded
  double sinceStart = 0;  // seconds since the application started
  uint64_t frame = 0;     // frames since the scene was loaded
  double runTime = 0;     // run time at the end of this frame's step (music position in a run)
};

}  // namespace bc
