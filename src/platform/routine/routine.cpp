/*
 * Drives coroutines from one wait to the next and owns their frames from start until they finish
 * or are stopped. A started routine runs at once to its first wait, settle records when that wait
 * was made, and the two resume passes later continue those that are ready. While a pass runs, new
 * entries collect in scratch_ and stopped ones only lose their handle, so entries_ keeps its size
 * until compact drops the empty entries and merges the new ones.
 */
#include "platform/routine/routine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/object/object.h"

namespace bc {

void Routine::promise_type::unhandled_exception() {
  // Game code does not throw; an escaping exception is a programming error worth stopping on.
  std::fputs("routine: unhandled exception\n", stderr);
  std::terminate();
}

RoutineScheduler::~RoutineScheduler() {
  clear();
}

void RoutineScheduler::clear() {
  for (auto* v : {&entries_, &scratch_})
    for (auto& e : *v)
      if (e.h) e.h.destroy();
  entries_.clear();
  scratch_.clear();
}

// A finished coroutine stays suspended at its final point, so its frame must be destroyed here.
// Otherwise the new wait is stamped: 0.8 s requested at time 2.0 falls due at 2.8.
bool RoutineScheduler::settle(Entry& e, double now, uint64_t frame) {
  if (e.h.done()) {
    e.h.destroy();
    e.h = {};
    return false;
  }
  auto& p = e.h.promise();
  e.requestedFrame = frame;
  e.due = p.wait == WaitKind::Seconds ? now + p.seconds : now;
  return true;
}

// A coroutine must not be destroyed while it executes, so the running one is only flagged and
// resume destroys it once it suspends. An entry already emptied is ignored, so stopping twice is
// harmless.
void RoutineScheduler::kill(Entry& e) {
  if (!e.h) return;
  if (e.h == running_) {
    e.kill = true;
    return;
  }
  e.h.destroy();
  e.h = {};
}

RoutineId RoutineScheduler::start(Object& owner, Routine r, double now, uint64_t frame) {
  // Takes the handle out of r, whose destructor would otherwise destroy the frame at the end of
  // this call.
  auto h = r.release();
  if (!h) return 0;
  // A routine may start another from its own body, so the outer handle is put back once the inner
  // one suspends.
  const auto outer = std::exchange(running_, h);
  h.resume();
  running_ = outer;
  Entry e{nextId_++, &owner, h, 0, frame};
  if (!settle(e, now, frame)) return 0;
  // The pass rereads the size of entries_, so an end-of-frame wait appended there would be resumed
  // again within the same pass.
  if (resuming_)
    scratch_.push_back(e);
  else
    entries_.push_back(e);
  return e.id;
}

void RoutineScheduler::resume(WaitKind pass, double now, uint64_t frame) {
  resuming_ = true;
  // Index loop: routines started while resuming go to scratch_ and join after the pass.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.h || e.owner->destroyed() || !e.owner->activeInHierarchy()) continue;
    auto& p = e.h.promise();
    bool ready = false;
    if (pass == WaitKind::EndOfFrame) {
      // No frame check here: a wait requested earlier in this frame is meant to resume in it.
      ready = p.wait == WaitKind::EndOfFrame;
    } else {
      switch (p.wait) {
        case WaitKind::Seconds:
          // Small tolerance so a 0.8 s wait at 60 fps is not a frame late from float sums.
          ready = e.requestedFrame < frame && now + 1e-9 >= e.due;
          break;
        case WaitKind::NextFrame:
          ready = e.requestedFrame < frame;
          break;
        case WaitKind::Until:
          // The condition is polled only after the requesting frame and while the owner is active.
          ready = e.requestedFrame < frame && p.until && p.until();
          break;
        default:
          break;
      }
    }
    if (!ready) continue;
    auto h = e.h;
    running_ = h;
    h.resume();
    running_ = {};
    Entry& again = entries_[i];  // entries_ is not resized while resuming
    if (again.kill) {
      again.h.destroy();
      again.h = {};
    } else if (!settle(again, now, frame)) {
      again.h = {};
    }
  }
  resuming_ = false;
  compact();
}

// Erasing shifts indices, so the stop functions leave this to the end of a running pass.
void RoutineScheduler::compact() {
  std::erase_if(entries_, [](const Entry& e) { return !e.h; });
  std::erase_if(scratch_, [](const Entry& e) { return !e.h; });
  if (!scratch_.empty()) {
    entries_.insert(entries_.end(), scratch_.begin(), scratch_.end());
    scratch_.clear();
  }
}

void RoutineScheduler::resumeTimed(double now, uint64_t frame) {
  resume(WaitKind::Seconds, now, frame);
}

void RoutineScheduler::resumeEndOfFrame(double now, uint64_t frame) {
  resume(WaitKind::EndOfFrame, now, frame);
}

void RoutineScheduler::stopAll(const Object& owner) {
  for (auto* v : {&entries_, &scratch_})
    for (auto& e : *v)
      if (e.owner == &owner) kill(e);
  if (!resuming_) compact();
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto* v : {&entries_, &scratch_})
    for (auto& e : *v)
      if (e.id == id) kill(e);
  if (!resuming_) compact();
}

void RoutineScheduler::removeOwners(const std::vector<const Object*>& dead) {
  for (auto& e : entries_)
    if (std::find(dead.begin(), dead.end(), e.owner) != dead.end()) kill(e);
  compact();
}

}  // namespace bc
