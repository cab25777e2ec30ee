/*
 * Runs timed changes of an object's position, rotation or scale, or of a plain number, one step
 * per advance(). The starting methods capture the current value as the start and pass a record to
 * add(). advance() turns elapsed time into an eased fraction, apply() writes the blended value,
 * and completion callbacks run in a second pass. Callbacks may start or stop tweens, so while
 * advancing_ is set new records wait in pending_ and stopped ones are only flagged in tweens_,
 * until advance() settles both lists at its end.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/math/euler.h"
#include "platform/object/object.h"

namespace bc {

TweenId TweenService::add(Tween t) {
  t.id = nextId_++;
  if (t.opts.time < 0) t.opts.time = 0;
  // advance() holds a reference into tweens_ while callbacks run, and a push_back there could
  // reallocate the vector, so additions made meanwhile go to pending_.
  const TweenId id = t.id;
  (advancing_ ? pending_ : tweens_).push_back(std::move(t));
  return id;
}

TweenId TweenService::move(Object& target, Vec3 to, TweenOptions opts) {
  const Vec3 from = opts.local ? target.localPosition() : target.position();
  return add({0, &target, Kind::Move, from, to, 0, false, false, std::move(opts)});
}

// Both ends move by the same delta, so progress is kept: halfway from 0 to 100 is 50, and after a
// shift of 20 it is 70.
void TweenService::shiftMoves(const Object& target, Vec3 worldDelta, Vec3 localDelta) {
  const auto shift = [&](std::vector<Tween>& list) {
    for (Tween& t : list) {
      if (t.target != &target || t.kind != Kind::Move) continue;
      const Vec3 d = t.opts.local ? localDelta : worldDelta;
      t.from += d;
      t.to += d;
    }
  };
  shift(tweens_);
  shift(pending_);
}

// Turning from 350 to 10 stores 370 as the target, so the linear blend in apply() crosses 360
// instead of sweeping back through 340 degrees.
TweenId TweenService::rotate(Object& target, Vec3 eulerTo, TweenOptions opts) {
  const Vec3 from = opts.local ? target.localEuler() : target.euler();
  // Short way round per component: store the target as from + wrapped delta.
  const Vec3 to{from.x + shortestDelta(from.x, eulerTo.x),
                from.y + shortestDelta(from.y, eulerTo.y),
                from.z + shortestDelta(from.z, eulerTo.z)};
  return add({0, &target, Kind::Rotate, from, to, 0, false, false, std::move(opts)});
}

TweenId TweenService::scale(Object& target, Vec3 to, TweenOptions opts) {
  return add({0, &target, Kind::Scale, target.localScale(), to, 0, false, false, std::move(opts)});
}

// The number travels in the x component. The owner is not written to; it only decides when the
// tween runs and ends.
TweenId TweenService::value(Object& owner, float from, float to, TweenOptions opts) {
  return add({0, &owner, Kind::Value, Vec3(from), Vec3(to), 0, false, false, std::move(opts)});
}

void TweenService::apply(Tween& t, float f) {
  const Vec3 v = t.from + (t.to - t.from) * f;
  switch (t.kind) {
    case Kind::Move:
      if (t.opts.local)
        t.target->setLocalPosition(v);
      else
        t.target->setPosition(v);
      break;
    case Kind::Rotate:
      if (t.opts.local)
        t.target->setLocalEuler(v);
      else
        t.target->setEuler(v);
      break;
    case Kind::Scale:
      t.target->setLocalScale(v);
      break;
    case Kind::Value:
      break;
  }
  if (t.opts.onUpdate) t.opts.onUpdate(t.kind == Kind::Value ? v.x : f);
}

void TweenService::advance(float dt) {
  advancing_ = true;
  completed_.clear();
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    // Skipped tweens gain no elapsed time, so a pause or an inactive object also holds up the
    // delay.
    if (t.finished || t.paused || t.target->destroyed() || !t.target->activeInHierarchy()) continue;
    t.elapsed += dt;
    const float active = t.elapsed - t.opts.delay;
    if (active < 0) continue;
    const float time = t.opts.time;
    float raw;  // un-eased fraction of the current leg
    if (time <= 0) {
      raw = 1;
      if (t.opts.loop == Loop::None) t.finished = true;
    } else if (t.opts.loop == Loop::None) {
      raw = std::min(active / time, 1.0f);
      if (active >= time) t.finished = true;
    } else {
      // With time 2 and active 3.5, legs is 1.75 and raw 0.75; PingPong turns that into 0.25
      // because leg 1 is odd. Reversing before easing makes the way back retrace the way out.
      const float legs = active / time;
      const float leg = std::floor(legs);
      raw = legs - leg;
      if (t.opts.loop == Loop::PingPong && static_cast<long long>(leg) % 2 == 1) raw = 1 - raw;
    }
    apply(t, ease(t.opts.ease, raw));
    // A tween stopped by its own onUpdate is listed too, but stop() has cleared its onComplete, so
    // nothing is called for it.
    if (t.finished) completed_.push_back(i);
  }
  for (size_t i : completed_) {
    // Copy the callback: it may start new tweens (which land in pending_).
    auto cb = tweens_[i].opts.onComplete;
    // Checked right before the call, because an earlier callback in this loop may have stopped
    // this tween or destroyed its target.
    if (cb && !tweens_[i].target->destroyed()) cb();
  }
  advancing_ = false;
  std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
  if (!pending_.empty()) {
    for (auto& p : pending_) tweens_.push_back(std::move(p));
    pending_.clear();
  }
}

void TweenService::pause(const Object& target) {
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.target == &target) t.paused = true;
}

void TweenService::resume(const Object& target) {
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.target == &target) t.paused = false;
}

void TweenService::stop(const Object& target) {
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.target == &target) {
        t.finished = true;
        t.opts.onComplete = nullptr;
      }
  // During advance() the flagged entries stay in place, since completed_ holds indices into
  // tweens_.
  if (!advancing_) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
  std::erase_if(pending_, [](const Tween& t) { return t.finished; });
}

void TweenService::stop(TweenId id) {
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.id == id) {
        t.finished = true;
        t.opts.onComplete = nullptr;
      }
  if (!advancing_) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
  std::erase_if(pending_, [](const Tween& t) { return t.finished; });
}

// Delayed and paused tweens count as running; inside its own onComplete a tween no longer does.
bool TweenService::isRunning(TweenId id) const {
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.id == id && !t.finished) return true;
  return false;
}

size_t TweenService::countFor(const Object& target) const {
  size_t n = 0;
  for (auto* v : {&tweens_, &pending_})
    for (auto& t : *v)
      if (t.target == &target && !t.finished) ++n;
  return n;
}

// Compares addresses only. It erases from tweens_ without looking at advancing_, so call it
// outside advance().
void TweenService::removeTargets(const std::vector<const Object*>& dead) {
  auto isDead = [&](const Tween& t) {
    return std::find(dead.begin(), dead.end(), t.target) != dead.end();
  };
  std::erase_if(tweens_, isDead);
  std::erase_if(pending_, isDead);
}

}  // namespace bc
