#include "platform/audio/spectrum_foresight.h"

#include <algorithm>
#include <utility>

#include "platform/task/processors.h"

namespace bc {

Mixer::Foresight::Foresight(Mixer& mixer) : mixer_(mixer) {}

Mixer::Foresight::~Foresight() {
  {
    std::lock_guard lock(sleepMutex_);
    quit_.store(true);
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool Mixer::Foresight::onRun(const SpectrumKey& key, bool loop, std::int64_t ahead) const {
  if (generation_ == 0 || step_ <= 0 || ahead != step_ || loop != loop_) return false;
  SpectrumKey base = key_;
  const std::int64_t moved = key.endFrame - base.endFrame;
  base.endFrame = key.endFrame;
  return base == key && moved >= 0 && moved % step_ == 0;
}

void Mixer::Foresight::advance(const SpectrumKey& key) {
  const std::int64_t k = (key.endFrame - key_.endFrame) / step_;
  at_ = k;
  // Released, not sequentially consistent: a full barrier here would wait for the line the
  // threads read. A thread that misses this limit and sleeps is woken by a later pump's check.
  until_.store(pack(generation_, k + kForesee), std::memory_order_release);
  // Busy threads need no wake, and where sleeping ones stopped is a line nobody writes: the
  // frames read next_, which the threads write at every step, only then. Woken when their lead
  // runs short, so a steady run costs a wake every couple of hundred pumps.
  if (sleeping_.load() > 0 && stepOf(next_.load()) - k <= kForesee / 4) wake();
  // The slot was written on another core: its lines start moving here, while the frame does
  // other work before the read; the first one for writing, as the read pins it with a full
  // barrier, which then does not wait for it.
  const Slot& slot = slots_[static_cast<std::size_t>(k) % kSlots];
  const auto* bytes = reinterpret_cast<const char*>(&slot);
  __builtin_prefetch(bytes, 1);
  for (std::size_t at = 64; at < sizeof(Slot); at += 64) __builtin_prefetch(bytes + at);
}

// Threads left behind skip to the next pump's step: this one's read comes too soon to wait.
void Mixer::Foresight::catchUp() {
  std::uint64_t next = next_.load();
  while (generationOf(next) == generation_ && stepOf(next) < at_ + 1 &&
         !next_.compare_exchange_weak(next, pack(generation_, at_ + 1))) {
  }
}

void Mixer::Foresight::start(Run run, std::int64_t ahead) {
  if (threads_.empty()) {
    const int count = std::clamp(usableProcessors() - 1, 1, kMaxThreads);
    for (int i = 0; i < count; ++i) analysts_.push_back(std::make_unique<Analyst>());
    for (auto& own : analysts_) threads_.emplace_back(&Foresight::work, this, std::ref(*own));
  }
  // Only tried, so a thread descheduled holding it never stalls the frame.
  std::unique_lock lock(runMutex_, std::defer_lock);
  bool locked = false;
  for (int i = 0; i < 8 && !(locked = lock.try_lock()); ++i) std::this_thread::yield();
  if (!locked) return;
  const std::uint64_t generation = generationOf(pack(generation_ + 1, 0)) ? generation_ + 1 : 1;
  key_ = run.key;
  loop_ = run.loop;
  step_ = ahead;
  generation_ = generation;
  at_ = 0;
  Run released = std::exchange(run_, std::move(run));  // let go of after the unlock
  runGeneration_ = generation;
  runStep_ = ahead;
  lock.unlock();
  // This pump's spectrum and the next one's; further once the run proves foreseeable. The limit
  // first: a thread that sees the new run's first step sees how far it goes.
  until_.store(pack(generation, ahead > 0 ? 2 : 1));
  next_.store(pack(generation, 0));
  wake();
}

bool Mixer::Foresight::read(const SpectrumKey& key, std::span<float, kSpectrumBins> out,
                            Digest& summary) {
  if (at_ < 0 || generation_ == 0) return false;
  SpectrumKey expected = key_;
  expected.endFrame += at_ * step_;
  if (!(key == expected)) return false;
  Slot& slot = slots_[static_cast<std::size_t>(at_) % kSlots];
  // Pinned before the tag is checked; a thread claims before it checks the pin (see publish).
  slot.pinned.store(true);
  const std::uint64_t tag = slot.tag.load();
  const bool ready = tag == pack(generation_, at_);
  if (ready) {
    std::copy(slot.bins.begin(), slot.bins.end(), out.begin());
    summary = slot.digest;
  }
  slot.pinned.store(false, std::memory_order_release);  // the copy comes before any rewrite
  // Not there yet and not being written: the threads may be behind.
  if (!ready && !(tag & kWriting)) catchUp();
  return ready;
}

bool Mixer::Foresight::wanted() const {
  const std::uint64_t next = next_.load(), until = until_.load();
  return generationOf(next) != 0 && generationOf(next) == generationOf(until) &&
         stepOf(next) < stepOf(until);
}

// One thread: on a virtual machine each wake is an interrupt to another processor, paid by the
// caller, so the frame wakes one and that one wakes the next.
void Mixer::Foresight::wake() {
  if (sleeping_.load() == 0) return;
  // Taken and let go so a thread between its check and its wait is waiting when notified.
  { std::lock_guard lock(sleepMutex_); }
  wake_.notify_one();
}

// A thread: takes the run's next step and computes it, up to where the frames want them, then
// sleeps until a frame asks for more. It never spins: a frame that finds its spectrum missing
// computes it itself.
void Mixer::Foresight::work(Analyst& own) {
  while (!quit_.load()) {
    std::uint64_t next = next_.load();
    const std::uint64_t generation = generationOf(next);
    if (!wanted()) {
      own.run = {};  // the clip let go of here, not on a later wake
      own.generation = 0;
      std::unique_lock lock(sleepMutex_);
      ++sleeping_;
      wake_.wait(lock, [this] { return quit_.load() || wanted(); });
      --sleeping_;
      lock.unlock();
      if (!quit_.load()) wake();
      continue;
    }
    if (generation != own.generation) {  // a new run: a copy of what it reads
      std::lock_guard lock(runMutex_);
      own.run = run_;
      own.generation = runGeneration_;
      own.step = runStep_;
      continue;
    }
    if (!next_.compare_exchange_weak(next, next + 1)) continue;
    const std::int64_t step = stepOf(next);
    SpectrumKey key = own.run.key;
    key.endFrame += step * own.step;
    mixer_.gatherSpectrumInput({key, own.run.clip.get(), own.run.stream.get(), own.run.loop},
                               own.input);
    own.analyser.analyse(own.input, key.gain, own.bins);
    publish(own, step, generation, key.digest ? key.digest(own.bins) : Digest{});
  }
}

void Mixer::Foresight::publish(Analyst& own, std::int64_t step, std::uint64_t generation,
                               const Digest& digest) {
  Slot& slot = slots_[static_cast<std::size_t>(step) % kSlots];
  std::uint64_t tag = slot.tag.load(std::memory_order_relaxed);
  // Another thread's write, a newer step already there, or a run left behind: not rewritten.
  if ((tag & kWriting) || (generationOf(tag) == generation && stepOf(tag) >= step) ||
      generationOf(next_.load(std::memory_order_relaxed)) != generation)
    return;
  const std::uint64_t claimed = kWriting | pack(generation, step);
  if (!slot.tag.compare_exchange_strong(tag, claimed)) return;
  // Claimed before the pin is checked: a frame that pinned first is copying, so the slot is left
  // as it was; one that pins later sees the claim and copies nothing.
  if (slot.pinned.load()) {
    slot.tag.store(tag);
    return;
  }
  slot.bins = own.bins;
  slot.digest = digest;
  slot.tag.store(pack(generation, step), std::memory_order_release);
}

}  // namespace bc
