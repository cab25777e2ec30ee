// The mixer's spectra computed ahead of the frames, on helper threads, for a voice that each pump
// moves by the same number of frames (an untimed device: a headless run).
//
// A run is a spectrum key and a step: step k is the key moved k * step frames on. The main thread
// starts a run when the voice read last is not on the current one, and otherwise, each pump,
// tells the threads which step the frames stand on; they compute the steps after it, up to
// kForesee ahead, sleep once they are there and are woken when the lead is down to a quarter.
// Each step goes to slot k % kSlots, tagged with the run's generation and the step. Neither side
// waits for the other on a steady run: the threads take steps with a compare-and-swap and claim a
// slot by marking its tag, and a frame pins the slot it reads; each checks the other's mark after
// setting its own (both sequentially consistent), so a frame copies a slot no thread writes, and a
// slot being written reads as missing. A missing spectrum is the caller's to compute. Only a new
// run takes a lock, which the threads hold just to copy what the run reads, and only tries it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/clip_stream.h"
#include "platform/audio/mixer.h"
#include "platform/audio/spectrum_analyser.h"

namespace bc {

class Mixer::Foresight {
 public:
  // What a run reads, held alive while the threads compute it.
  struct Run {
    SpectrumKey key;  // step 0
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<audio_detail::ClipStream> stream;
    bool loop = false;
  };

  explicit Foresight(Mixer& mixer);
  ~Foresight();
  Foresight(const Foresight&) = delete;
  Foresight& operator=(const Foresight&) = delete;

  // Main thread. True when `key` lies on the current run at a step of `ahead` frames.
  bool onRun(const SpectrumKey& key, bool loop, std::int64_t ahead) const;
  // Main thread, for a key onRun() accepted: the frames stand at its step.
  void advance(const SpectrumKey& key);
  // Main thread: a new run from `run`'s key, `ahead` frames a step (0: only that one spectrum).
  // Nothing changes when a thread happens to hold the lock; the next pump tries again.
  void start(Run run, std::int64_t ahead);
  // Main thread: the spectrum at `key` when it is the step the frames stand on and in hand.
  bool read(const SpectrumKey& key, std::span<float, kSpectrumBins> out, Digest& summary);

 private:
  static constexpr std::int64_t kForesee = 256;  // steps ahead the threads compute
  static constexpr std::size_t kSlots = kForesee + 4;
  static constexpr int kMaxThreads = 2;
  // A tag or a position: generation << kStepBits | step. Generations start at 1, so 0 is no tag.
  static constexpr int kStepBits = 40;
  static constexpr std::uint64_t kStepMask = (std::uint64_t{1} << kStepBits) - 1;
  static constexpr std::uint64_t kWriting = std::uint64_t{1} << 63;
  static constexpr std::uint64_t pack(std::uint64_t generation, std::int64_t step) {
    return generation << kStepBits | (static_cast<std::uint64_t>(step) & kStepMask);
  }
  static constexpr std::uint64_t generationOf(std::uint64_t packed) {
    return (packed & ~kWriting) >> kStepBits;
  }
  static constexpr std::int64_t stepOf(std::uint64_t packed) {
    return static_cast<std::int64_t>(packed & kStepMask);
  }

  struct alignas(64) Slot {
    std::atomic<std::uint64_t> tag{0};  // with kWriting while a thread writes the values
    std::atomic<bool> pinned{false};    // a frame copies the values
    std::array<float, kSpectrumBins> bins{};
    Digest digest{};
  };
  // A thread's own analyser, scratch and copy of the run it computes.
  struct Analyst {
    SpectrumAnalyser analyser;
    std::vector<float> input = std::vector<float>(SpectrumAnalyser::kWindow);
    std::array<float, kSpectrumBins> bins{};
    Run run;
    std::int64_t step = 0;         // the run's frames a step
    std::uint64_t generation = 0;  // of `run`; 0: none held
  };

  void work(Analyst& own);
  bool wanted() const;  // a step of the current run is left to take
  void publish(Analyst& own, std::int64_t step, std::uint64_t generation, const Digest& digest);
  void wake();
  void catchUp();

  Mixer& mixer_;
  std::array<Slot, kSlots> slots_;

  // The current run as the main thread knows it.
  SpectrumKey key_;
  bool loop_ = false;
  std::int64_t step_ = 0;
  std::uint64_t generation_ = 0;
  std::int64_t at_ = -1;  // the step the frames stand on; -1: none

  // Shared, on lines of their own: the threads change next_ at every step they take.
  // next_: the step the threads take next; until_: steps below it are wanted.
  alignas(64) std::atomic<std::uint64_t> next_{0};
  alignas(64) std::atomic<std::uint64_t> until_{0};
  alignas(64) std::atomic<int> sleeping_{0};
  std::mutex runMutex_;  // guards run_, runGeneration_ and runStep_
  Run run_;
  std::uint64_t runGeneration_ = 0;
  std::int64_t runStep_ = 0;

  std::mutex sleepMutex_;
  std::condition_variable wake_;
  std::atomic<bool> quit_{false};
  std::vector<std::unique_ptr<Analyst>> analysts_;
  std::vector<std::thread> threads_;
};

}  // namespace bc
