// Behaviours: the game's scripts on scene objects.
//
// Lifecycle, enforced by the World's frame loop (see platform/scene/world.h):
//   onCreate()        once: after the whole scene is built and every field bound, in the order the
//                     objects appear in the scene file; for a copy, inside the copy call. An object
//                     that is inactive at load runs it when it first becomes active.
//   onUpdate()        every frame while enabled and active in the scene, in creation order.
//   onBeforeDraw()    before a frame is drawn, after all of its updates, routines and tweens, in
//                     creation order. Frames nothing draws (headless, or the frames a run on the
//                     simulated clock skips) get none: the place for what only drawing reads.
//   onTriggerEnter()  once per entry of a collider into a trigger volume (on both objects).
//   onContactBegin / Stay / End()  solid contacts of a moving body, with the other collider.
// Inactive objects get no calls; their routines and tweens pause.
#pragma once

#include <string_view>

#include "platform/object/component.h"
#include "platform/object/object_host.h"
#include "platform/object/services.h"
#include "platform/routine/routine.h"
#include "platform/tween/tween.h"

namespace bc {

class Collider;

struct Contact {
  Collider* collider = nullptr;  // the other collider
  Object* object = nullptr;      // the other collider's object
  std::string_view tag;          // the other collider's object's tag
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  virtual void onCreate() {}
  virtual void onUpdate() {}
  virtual void onBeforeDraw() {}
  virtual void onTriggerEnter(const Contact&) {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactStay(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}

  bool created() const { return created_; }
  void markCreated() { created_ = true; }

 protected:
  Services& services() const { return host().services(); }
  TweenService& tweens() const { return host().tweens(); }
  const FrameTime& time() const { return host().time(); }
  float deltaTime() const { return static_cast<float>(host().time().dt); }
  RoutineId startRoutine(Routine r) {
    const auto& t = host().time();
    return host().routines().start(object(), std::move(r), t.sinceLoad, t.frame);
  }
  void stopAllRoutines() { host().routines().stopAll(object()); }
  Object& instantiate(const Object& src, Object* parent = nullptr) {
    return host().instantiate(src, parent);
  }

 private:
  bool created_ = false;
};

}  // namespace bc
