// Wait-and-resume routines: C++20 coroutines owned by an object.
//
//   Routine MainLine::ListenLongClick() {
//     const int mine = ++clickTime;
//     co_await waitSeconds(0.8f);
//     if (clickTime == mine) checkLongClick = true;
//   }
//   startRoutine(ListenLongClick());
//
// A routine runs synchronously inside startRoutine until its first co_await. Awaitables:
//   waitSeconds(s)  resumes on the first frame whose scene time is at or after start + s, and never
//                   in the frame it was requested (a wait of 0 s resumes in the next frame);
//   nextFrame()     resumes in the next frame's routine step;
//   endOfFrame()    resumes after this frame's render step (after the frame's tweens);
//   waitUntil(op)   resumes in the routine step of the first frame at which op.done() is true.
// Routines pause while their object is inactive (a seconds wait that came due meanwhile resumes on
// the first active frame), and end with their object: the coroutine frame is destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bc {

class Object;

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::function<bool()> until;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = kind;
    h.promise().seconds = seconds;
    h.promise().until = std::move(until);
  }
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitSeconds(double s) {
  return {WaitKind::Seconds, s, {}};
}
inline WaitAwaiter nextFrame() {
  return {WaitKind::NextFrame, 0, {}};
}
inline WaitAwaiter endOfFrame() {
  return {WaitKind::EndOfFrame, 0, {}};
}
// Any operation with a cheap done() (an HTTP request, a background scene load, ...).
template <class Op>
WaitAwaiter waitUntil(std::shared_ptr<Op> op) {
  return {WaitKind::Until, 0, [op = std::move(op)] { return op->done(); }};
}

using RoutineId = uint64_t;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs r until its first suspension; returns 0 when it finished at once.
  RoutineId start(Object& owner, Routine r, double now, uint64_t frame);
  // Step 5 of the frame: seconds, next-frame and until waits.
  void resumeTimed(double now, uint64_t frame);
  // Step 8 of the frame.
  void resumeEndOfFrame(double now, uint64_t frame);
  void stopAll(const Object& owner);
  void stop(RoutineId id);
  // Drops every routine whose owner is in `dead` (called before those objects are freed).
  void removeOwners(const std::vector<const Object*>& dead);
  size_t count() const { return entries_.size(); }
  // Destroys every routine (scene teardown).
  void clear();

 private:
  struct Entry {
    RoutineId id;
    Object* owner;
    Routine::Handle h;
    double due;
    uint64_t requestedFrame;
    bool kill = false;  // stopped while running: destroyed when it suspends
  };
  void kill(Entry& e);
  bool settle(Entry& e, double now, uint64_t frame);  // false when finished
  void resume(WaitKind pass, double now, uint64_t frame);
  void compact();

  std::vector<Entry> entries_;
  std::vector<Entry> scratch_;
  RoutineId nextId_ = 1;
  bool resuming_ = false;
  Routine::Handle running_;
};

}  // namespace bc
