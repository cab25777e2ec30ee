/*
 * Shares numbered tasks between the calling thread and lazily started helpers through one atomic
 * counter. run() publishes the task under mutex_, wakes the helpers and drains the counter beside
 * them, then waits for working_ to reach zero. So `context` need only outlive the call.
 */
#include "platform/audio/decode_pool.h"

#include <algorithm>

namespace bc::audio_detail {

DecodePool::DecodePool(int helpers) : helpers_(std::max(0, helpers)) {
#ifdef __EMSCRIPTEN__
  helpers_ = 0;
#endif
}

DecodePool::~DecodePool() {
  {
    // Without the lock, a helper between testing quit_ and sleeping would miss the wake-up, and
    // join() would hang.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void DecodePool::work(int count, Task task, void* context) {
  // Each thread's last fetch overshoots: 3 tasks on two threads leave next_ at 5.
  for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    task(context, i);
}

void DecodePool::run(int tasks, Task task, void* context) {
  std::unique_lock busy(busy_, std::try_to_lock);
  if (tasks <= 1 || helpers_ == 0 || !busy.owns_lock()) {
    for (int i = 0; i < tasks; ++i) task(context, i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (threads_.empty()) {
      threads_.reserve(static_cast<std::size_t>(helpers_));
      for (int i = 0; i < helpers_; ++i) threads_.emplace_back(&DecodePool::helperLoop, this);
    }
    tasks_ = tasks;
    task_ = task;
    context_ = context;
    // Relaxed suffices, as helpers take mutex_ before touching the counter.
    next_.store(0, std::memory_order_relaxed);
    ++runSerial_;
  }
  wake_.notify_all();
  work(tasks, task, context);
  // Every task is taken; wait for the helpers still on theirs (and for those that never woke
  // to see the run over, so none starts on a task of the next).
  std::unique_lock lock(mutex_);
  tasks_ = 0;
  finished_.wait(lock, [this] { return working_ == 0; });
}

void DecodePool::helperLoop() {
  std::unique_lock lock(mutex_);
  std::uint64_t seen = 0;
  for (;;) {
    // `seen` stops a helper that finished early from rejoining the same run while tasks_ is still
    // set.
    wake_.wait(lock, [&] { return quit_ || (runSerial_ != seen && tasks_ > 0); });
    if (quit_) return;
    seen = runSerial_;
    const int count = tasks_;
    const Task task = task_;
    void* const context = context_;
    // Counted in the same lock hold that read the task, so run() cannot return in between.
    ++working_;
    lock.unlock();
    work(count, task, context);
    lock.lock();
    if (--working_ == 0) finished_.notify_one();
  }
}

}  // namespace bc::audio_detail
