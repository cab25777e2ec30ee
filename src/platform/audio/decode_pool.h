// Private to the audio module: helper threads that decode the parts of one long fill at once.
//
// run() hands `tasks` numbered tasks to the helpers and works on them itself too, returning when
// all are done; tasks are taken in order, one at a time, so a helper the machine descheduled
// holds up at most the task it has. One run at a time: a caller that finds the pool busy (another
// stream's fill) runs its tasks itself. Helpers sleep between runs; they start with the first
// run that has more than one task. Without threads (the web) every run is the caller's alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace bc::audio_detail {

class DecodePool {
 public:
  using Task = void (*)(void* context, int task);

  explicit DecodePool(int helpers);
  ~DecodePool();
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  // Threads that work on a run besides its caller.
  int helpers() const { return helpers_; }
  void run(int tasks, Task task, void* context);

 private:
  void work(int count, Task task, void* context);
  void helperLoop();

  int helpers_;
  std::mutex busy_;  // held by the caller of a run
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::uint64_t runSerial_ = 0;  // bumped per run; guarded by mutex_
  int tasks_ = 0;
  Task task_ = nullptr;
  void* context_ = nullptr;
  int working_ = 0;  // helpers inside the current run
  bool quit_ = false;
  std::atomic<int> next_{0};
  std::vector<std::thread> threads_;
};

}  // namespace bc::audio_detail
