// A World is one loaded scene: its object tree, its templates, and its per-scene systems
// (routines, tweens, physics). It owns the frame steps that touch objects; the app loop calls them
// in the order of one frame:
//   1 input sampled (app)          2 UI events (app's Ui)           3 stepPhysics()
//   4 runUpdates()                 5 resumeRoutines()               6 advanceTweens()
//   7 prepareDraw(), render (app; drawn frames only)
//   8 resumeEndOfFrame()           9 flushDestroyed()
// Per-frame handlers run in creation order over the list as it stood when the step began, so
// handlers may create and destroy objects; destruction takes effect in step 9.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/physics/physics_world.h"
#include "platform/routine/routine.h"
#include "platform/scene/registry.h"
#include "platform/tween/tween.h"

namespace bc {

class World;

// Holds template trees: objects that are bound but never run, collide or draw.
class TemplateLibrary : public ObjectHost {
 public:
  explicit TemplateLibrary(World& world) : world_(world) {}
  bool isTemplateHost() const override { return true; }
  ObjectId nextObjectId() override;
  void transformChanged(Object&) override {}
  void activeChanged(Object&) override {}
  void componentAttached(Component& c) override;
  void requestDestroy(Object&) override {}
  void adoptRoot(std::unique_ptr<Object> obj) override {
    structureChanged();
    roots_.push_back(std::move(obj));
  }
  std::unique_ptr<Object> releaseRoot(Object& obj) override;
  Object* findByPath(std::string_view path) const override;
  Services& services() override;
  RoutineScheduler& routines() override;
  TweenService& tweens() override;
  const FrameTime& time() const override;
  SceneLook& look() override;
  Object& instantiate(const Object& src, Object* parent) override;

  Object& create(std::string name);
  Object* find(std::string_view name) const;  // a root by name
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

 private:
  World& world_;
  std::vector<std::unique_ptr<Object>> roots_;
};

class World : public ObjectHost {
 public:
  World(std::string name, Services& services, const ComponentRegistry& registry);
  ~World() override;

  const std::string& name() const { return name_; }
  // The sourceDigest of the file the scene was read from; nothing for a scene built otherwise.
  std::optional<std::uint64_t> sourceDigest() const { return sourceDigest_; }
  void setSourceDigest(std::optional<std::uint64_t> d) { sourceDigest_ = d; }
  const ComponentRegistry& registry() const { return registry_; }
  TemplateLibrary& templates() { return templates_; }
  PhysicsWorld& physics() { return physics_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

  Object& createObject(std::string name, Object* parent = nullptr);
  // Runs the creation handlers of every behaviour not yet created, in tree order (file order).
  void createAll();
  bool createdAll() const { return createdAll_; }

  // Frame steps.
  void beginFrame(double dt, double sinceStart, double runTime = 0);
  void stepPhysics();
  void runUpdates();
  void resumeRoutines();
  void advanceTweens();
  void prepareDraw();
  void resumeEndOfFrame();
  void flushDestroyed();

  size_t objectCount() const { return objectCount_; }
  const std::vector<Behaviour*>& behaviours() const { return updateList_; }

  // ObjectHost
  bool isTemplateHost() const override { return false; }
  ObjectId nextObjectId() override { return nextId_++; }
  void transformChanged(Object& obj) override;
  void activeChanged(Object& obj) override;
  void componentAttached(Component& c) override;
  void requestDestroy(Object& obj) override;
  void adoptRoot(std::unique_ptr<Object> obj) override;
  std::unique_ptr<Object> releaseRoot(Object& obj) override;
  Object* findByPath(std::string_view path) const override;
  Services& services() override { return services_; }
  RoutineScheduler& routines() override { return routines_; }
  TweenService& tweens() override { return tweens_; }
  const FrameTime& time() const override { return time_; }
  SceneLook& look() override { return look_; }
  Object& instantiate(const Object& src, Object* parent) override;

  // Deep copy into any host (used for templates too).
  Object& copyTree(const Object& src, ObjectHost& into, Object* parent, CopyMap& map);

 private:
  void createSubtree(Object& obj);
  void collect(Object& obj, std::vector<const Object*>& out);

  std::string name_;
  std::optional<std::uint64_t> sourceDigest_;
  Services& services_;
  const ComponentRegistry& registry_;
  TemplateLibrary templates_;
  std::vector<std::unique_ptr<Object>> roots_;
  RoutineScheduler routines_;
  TweenService tweens_;
  PhysicsWorld physics_;
  FrameTime time_;
  SceneLook look_;
  std::vector<Behaviour*> updateList_;
  std::vector<Object*> pendingDestroy_;
  std::vector<const Object*> dead_;
  ObjectId nextId_ = 1;
  size_t objectCount_ = 0;
  bool createdAll_ = false;
  bool tearingDown_ = false;
  int copying_ = 0;  // creation is held back while a copy's fields are filled in
};

}  // namespace bc
