// The tween service: motion started once and finished over time.
//
// Options (designated initialisers): time 1 s, delay 0, ease easeOutExpo, no loop, world space.
// A tween captures its start value when it is created (not when its delay ends).
// Loop::Loop restarts from the start value; Loop::PingPong goes there and back, each leg lasting
// `time`. Looping tweens never complete. Per frame, every tween advances, its update callback
// runs, and then the completion callbacks of the tweens that finished this frame run, in order.
//
// Rotation tweens to Euler targets interpolate each Euler component the short way round: from
// the current angles read back in [0, 360) by the difference wrapped into (-180, 180].
//
// Tweens belong to an object: they pause while it is inactive, pause/resume/stop act on all of an
// object's tweens, and they end with the object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/easing.h"
#include "platform/math/vec.h"

namespace bc {

class Object;

enum class Loop : uint8_t { None, Loop, PingPong };

struct TweenOptions {
  float time = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::OutExpo;
  Loop loop = Loop::None;
  bool local = false;                   // move / rotate in local instead of world space
  std::function<void(float)> onUpdate;  // eased value (value tweens) or eased fraction
  std::function<void()> onComplete;
};

using TweenId = uint64_t;

class TweenService {
 public:
  TweenId move(Object& target, Vec3 to, TweenOptions opts = {});
  TweenId rotate(Object& target, Vec3 eulerTo, TweenOptions opts = {});
  TweenId scale(Object& target, Vec3 to, TweenOptions opts = {});  // always local scale
  // A plain value from `from` to `to`; onUpdate receives it each frame.
  TweenId value(Object& owner, float from, float to, TweenOptions opts = {});

  void pause(const Object& target);
  void resume(const Object& target);
  void stop(const Object& target);
  void stop(TweenId id);
  bool isRunning(TweenId id) const;
  size_t countFor(const Object& target) const;
  // The target was carried along by a layout (a window resize moved its anchors): its move tweens
  // follow, world-space ones by `worldDelta`, local ones by `localDelta`.
  void shiftMoves(const Object& target, Vec3 worldDelta, Vec3 localDelta);
  size_t count() const { return tweens_.size(); }

  // Step 6 of the frame.
  void advance(float dt);
  // Drops the tweens of objects about to be freed.
  void removeTargets(const std::vector<const Object*>& dead);

 private:
  enum class Kind : uint8_t { Move, Rotate, Scale, Value };
  struct Tween {
    TweenId id;
    Object* target;
    Kind kind;
    Vec3 from, to;
    float elapsed = 0;
    bool paused = false;
    bool finished = false;
    TweenOptions opts;
  };
  TweenId add(Tween t);
  void apply(Tween& t, float fraction);

  std::vector<Tween> tweens_;
  std::vector<Tween> pending_;  // added while advancing
  std::vector<size_t> completed_;
  TweenId nextId_ = 1;
  bool advancing_ = false;
};

}  // namespace bc
