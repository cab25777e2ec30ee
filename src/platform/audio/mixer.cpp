#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_stream.h"
#include "platform/audio/decode_pool.h"
#include "platform/audio/spectrum_analyser.h"
#include "platform/audio/spectrum_foresight.h"
#include "platform/task/processors.h"

namespace bc {

namespace {

// VoiceId = generation << 16 | (slot + 1): a reused slot gets a new generation, so an old id
// misses.
constexpr std::uint32_t kSlotBits = 16;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::size_t kMaxVoices = kSlotMask;  // slot + 1 must fit and never be 0

enum class State : std::uint8_t {
  Stopped,  // cued at `cursor`
  Paused,   // likewise, after pause()
  Playing,
  Scheduled,  // waits for its reference voice to reach `startFrame`
  Draining,   // ran out during the last buffer; audible until the position reaches the end
};

}  // namespace

struct Mixer::Voice {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<audio_detail::ClipStream> stream;  // for a streamed clip
  bool spectrumRead = false;  // its spectrum was (or will be) read: decode when nothing mixes
  Mixer::DigestFn digest = nullptr;  // what its last spectrum read asked for with the bins
  std::uint32_t clipSerial = 0;      // tells clips at a reused address apart
  std::uint32_t generation = 0;
  bool alive = false;
  State state = State::Stopped;
  bool loop = false;
  float volume = 1.0f;
  Bus bus = Bus::Music;
  VoiceId reference = kNoVoice;  // when Scheduled
  std::int64_t startFrame = 0;   // reference clip frame at which a Scheduled voice starts
  std::int64_t lead = 0;         // silent frames before a just-started voice in this buffer
  std::int64_t cursor = 0;       // next clip frame to hand to the device
  std::int64_t anchor = 0;       // first clip frame of the last buffer
  std::int64_t handed = 0;       // frames of this voice in the last buffer
  std::int64_t origin = 0;       // where it was last cued: what it reads until heard past it

  std::int64_t clipFrames() const { return clip ? static_cast<std::int64_t>(clip->frames()) : 0; }

  void cue(std::int64_t frame) {
    cursor = frame;
    anchor = frame;
    handed = 0;
    origin = frame;
  }
};

Mixer::Mixer() : analyser_(std::make_unique<SpectrumAnalyser>()) {
  voices_.reserve(32);
  spectrumInput_.resize(SpectrumAnalyser::kWindow);
}

Mixer::~Mixer() {
  foresight_.reset();  // its threads read the streams the feeder decodes
  if (feeder_.joinable()) {
    {
      std::lock_guard lock(feederMutex_);
      feederQuit_ = true;
    }
    feederWake_.notify_one();
    feeder_.join();
  }
}

Mixer::Voice* Mixer::find(VoiceId id) {
  const std::size_t slot = (id & kSlotMask);
  if (slot == 0 || slot > voices_.size()) return nullptr;
  Voice& v = voices_[slot - 1];
  return v.alive && (v.generation & 0xFFFFu) == id >> kSlotBits ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  return const_cast<Mixer*>(this)->find(id);
}

Mixer::VoiceId Mixer::createVoice() {
  std::lock_guard lock(mutex_);
  std::size_t slot = 0;
  while (slot < voices_.size() && voices_[slot].alive) ++slot;
  if (slot == voices_.size()) {
    if (slot >= kMaxVoices) return kNoVoice;
    voices_.emplace_back();
  }
  Voice& v = voices_[slot];
  const std::uint32_t generation = v.generation;
  v = Voice{};
  v.generation = generation;
  v.alive = true;
  return (generation & 0xFFFFu) << kSlotBits | static_cast<std::uint32_t>(slot + 1);
}

void Mixer::destroyVoice(VoiceId id) {
  std::shared_ptr<const AudioClip> release;  // freed after unlocking
  std::shared_ptr<audio_detail::ClipStream> releaseStream;
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    release = std::move(v->clip);
    releaseStream = std::move(v->stream);
    v->alive = false;
    ++v->generation;
  }
}

void Mixer::setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
  // Opened before locking; the old clip and stream leave with these, after the lock is released.
  std::shared_ptr<audio_detail::ClipStream> stream;
  if (clip && clip->streamed()) {
    std::int64_t capacity = 0, fill = 0;
    {
      std::lock_guard lock(mutex_);
      // Room for the history behind the read head and a device buffer besides what lies ahead.
      capacity = feedAhead_ + 4 * audio_detail::ClipStream::kHistory;
      fill = farAhead_ ? feedChunk_ : audio_detail::ClipStream::kCapacity;
    }
    stream = std::make_shared<audio_detail::ClipStream>(clip, capacity, fill);
#ifndef __EMSCRIPTEN__  // the web has no threads: its device decodes ahead in each frame
    if (!feeder_.joinable()) feeder_ = std::thread(&Mixer::runFeeder, this);
#endif
  }
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    std::swap(v->clip, clip);
    std::swap(v->stream, stream);
    ++v->clipSerial;
    v->spectrumRead = false;
    v->state = State::Stopped;
    v->cue(0);
  }
}

std::shared_ptr<const AudioClip> Mixer::clip(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v ? v->clip : nullptr;
}

void Mixer::play(VoiceId id) {
  {
    std::lock_guard lock(mutex_);
    Voice* v = find(id);
    if (!v || !v->clip || v->state == State::Playing || v->state == State::Draining) return;
    if (v->state == State::Scheduled) v->cursor = 0;
    v->cue(v->cursor >= v->clipFrames() ? 0 : v->cursor);
    v->state = State::Playing;
  }
  wakeFeeder();
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    v->state = State::Stopped;
    v->cue(0);
  }
}

void Mixer::pause(VoiceId id) {
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  Voice* v = find(id);
  if (!v || (v->state != State::Playing && v->state != State::Draining)) return;
  // Resume from what the listener reached, not from the read head ahead of it.
  const auto frame = static_cast<std::int64_t>(heardFrame(*v, now));
  v->state = frame >= v->clipFrames() ? State::Stopped : State::Paused;
  v->cue(frame);
}

bool Mixer::isPlaying(VoiceId id) const {
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v && audible(*v, now);
}

void Mixer::setLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    if (v->stream && v->loop != loop) v->stream->clear();  // its wrapped part would be wrong
    v->loop = loop;
  }
}

bool Mixer::loop(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v && v->loop;
}

void Mixer::setVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) v->volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

float Mixer::volume(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v ? v->volume : 0.0f;
}

void Mixer::setBus(VoiceId id, Bus bus) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) v->bus = bus;
}

Mixer::Bus Mixer::bus(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v ? v->bus : Bus::Music;
}

void Mixer::setBusVolume(Bus bus, float volume) {
  std::lock_guard lock(mutex_);
  busVolume_[static_cast<int>(bus)] = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

float Mixer::busVolume(Bus bus) const {
  std::lock_guard lock(mutex_);
  return busVolume_[static_cast<int>(bus)];
}

void Mixer::setMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool Mixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

void Mixer::playAt(VoiceId id, VoiceId reference, double referenceSeconds) {
  std::lock_guard lock(mutex_);
  Voice* v = find(id);
  if (!v || !v->clip) return;
  v->cue(0);
  v->state = State::Scheduled;
  v->reference = reference;
  // Seconds of the reference's music: a stretched clip plays them slower.
  const Voice* r = find(reference);
  const double speed = r && r->clip ? r->clip->speed() : 1.0;
  v->startFrame = referenceSeconds > 0 ? std::llround(referenceSeconds / speed * kSampleRate) : 0;
}

bool Mixer::setPosition(VoiceId id, double seconds) {
  const bool exact = cue(id, seconds);
  wakeFeeder();
  return exact;
}

bool Mixer::cue(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  Voice* v = find(id);
  if (!v) return false;
  const std::int64_t end = v->clipFrames();
  bool exact = v->clip != nullptr;
  std::int64_t frame = 0;
  if (v->clip) seconds /= v->clip->speed();  // the music's seconds, played slower when stretched
  if (!(seconds >= 0.0)) {                   // negative or NaN
    exact = false;
  } else if (seconds * kSampleRate >= static_cast<double>(end)) {
    exact = exact && std::llround(seconds * kSampleRate) == end;
    frame = end;
  } else {
    frame = std::llround(seconds * kSampleRate);
  }
  v->cue(frame);
  if (v->state == State::Draining && frame < end) v->state = State::Playing;
  return exact;
}

void Mixer::setStreamAhead(double seconds) {
#ifdef __EMSCRIPTEN__  // no decoder thread: its device decodes half a second ahead itself
  (void)seconds;
#else
  const auto ahead =
      static_cast<std::int64_t>(std::clamp(seconds, kFeedAheadSeconds, 30.0) * kSampleRate);
  const bool far = ahead > static_cast<std::int64_t>(kFeedAheadSeconds * kSampleRate);
  if (far && !decodePool_) {
    decodePool_ = std::make_unique<audio_detail::DecodePool>(
        std::clamp(usableProcessors() - 1, 0, kMaxDecodeHelpers));
  }
  std::lock_guard lock(mutex_);
  feedAhead_ = ahead;
  farAhead_ = far;
  feedChunk_ = far ? ahead / 4 : kFeedChunk;
#endif
}

void Mixer::setOutputLatency(double seconds) {
  std::lock_guard lock(mutex_);
  latencyFrames_ = seconds > 0 && seconds < 1 ? seconds * kSampleRate : 0.0;
}

double Mixer::outputLatency() const {
  std::lock_guard lock(mutex_);
  return latencyFrames_ / kSampleRate;
}

double Mixer::positionAt(VoiceId id, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  if (!v) return 0.0;
  return heardFrame(*v, now) / kSampleRate * (v->clip ? v->clip->speed() : 1.0);
}

double Mixer::heardFrame(const Voice& v, Clock::time_point now) const {
  if (v.state != State::Playing && v.state != State::Draining) {
    return static_cast<double>(v.cursor);
  }
  double frame = static_cast<double>(v.anchor + v.handed);
  if (timed_) {
    // Heard a granted buffer after it went out, and never past what went out.
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    const double drained = timeline_.sinceLastBuffer(seconds, latencyFrames_);
    frame = std::max(static_cast<double>(v.origin),
                     std::min(frame, static_cast<double>(v.anchor) + drained - latencyFrames_));
  }
  frame = std::max(0.0, frame);
  const auto end = static_cast<double>(v.clipFrames());
  if (frame < end) return frame;
  return v.loop && end > 0 ? std::fmod(frame, end) : end;
}

bool Mixer::audible(const Voice& v, Clock::time_point now) const {
  if (v.state == State::Playing || v.state == State::Scheduled) return true;
  return v.state == State::Draining && heardFrame(v, now) < static_cast<double>(v.clipFrames());
}

void Mixer::mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  timed_ = false;
  mixing_ = true;
  render(out, frames);
}

void Mixer::mix(float* out, int frames, Clock::time_point handedAt) {
  std::lock_guard lock(mutex_);
  if (!timed_) timeline_.restart();
  timed_ = true;
  mixing_ = true;
  timeline_.add(std::chrono::duration<double>(handedAt.time_since_epoch()).count(), frames);
  render(out, frames);
}

void Mixer::advance(int frames) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    timed_ = false;
    render(nullptr, frames);
    wake = feedWanted();
  }
  // Waking the decoder costs a system call; a frame only needs it when a ring runs low.
  if (wake) wakeFeeder();
}

namespace {

void addFrames(float* dst, const float* src, std::int64_t n, int channels, float volume) {
  if (channels == 1) {
    for (std::int64_t i = 0; i < n; ++i) {
      const float s = src[i] * volume;
      dst[2 * i] += s;
      dst[2 * i + 1] += s;
    }
  } else {
    for (std::int64_t i = 0; i < 2 * n; ++i) dst[i] += src[i] * volume;
  }
}

}  // namespace

// Where in this buffer a Scheduled voice starts: frames from the top, or `frames` when its
// reference has not reached the start yet. Reads the reference's cursor before that voice renders
// this buffer, so render() resolves every start first.
std::int64_t Mixer::startOffset(Voice& v, int frames) {
  const Voice* ref = find(v.reference);
  if (!ref || ref->state != State::Playing) return 0;
  return std::clamp<std::int64_t>(v.startFrame - ref->cursor, 0, frames);
}

// out == nullptr: positions and states move exactly as when mixing, but nothing is summed or read.
void Mixer::render(float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
  for (Voice& v : voices_) {
    if (!v.alive || v.state != State::Scheduled) continue;
    const std::int64_t offset = startOffset(v, frames);
    if (offset >= frames) continue;
    v.state = State::Playing;
    v.lead = offset;
  }
  for (Voice& v : voices_) {
    if (!v.alive) continue;
    if (v.state == State::Draining) {  // its last samples went out with the previous buffer
      v.state = State::Stopped;
      v.cue(v.clipFrames());
    }
    if (v.state != State::Playing) continue;
    const std::int64_t end = v.clipFrames();
    const AudioClip& clip = *v.clip;
    const int channels = clip.channels();
    const std::span<const float> samples = clip.samples();
    // A voice that starts inside this buffer (just scheduled) skips the frames before its start.
    std::int64_t done = v.lead;
    v.lead = 0;
    v.anchor = v.cursor - done;
    const float gain = muted_ ? 0.0f : v.volume * busVolume_[static_cast<int>(v.bus)];
    while (done < frames) {
      if (v.cursor >= end) {
        if (!v.loop || end == 0) break;
        v.cursor = 0;
      }
      const std::int64_t n = std::min<std::int64_t>(frames - done, end - v.cursor);
      if (out && !v.stream) {
        addFrames(out + done * kChannels, samples.data() + v.cursor * channels, n, channels, gain);
      } else if (out) {
        // What the ring lacks (the decoder fell behind) plays as silence; the clock runs on.
        for (std::int64_t k = 0; k < n;) {
          const float* src = nullptr;
          const std::int64_t got = std::min(n - k, v.stream->readable(v.cursor + k, v.loop, &src));
          if (got == 0) break;
          addFrames(out + (done + k) * kChannels, src, got, channels, gain);
          k += got;
        }
      }
      v.cursor += n;
      done += n;
    }
    v.handed = done;
    if ((!v.loop || end == 0) && v.cursor >= end) v.state = State::Draining;
  }
  if (out) limit(out, frames);
}

// Instant attack (a sample over the ceiling is scaled to it at once, so nothing ever clips) and an
// exponential release back to unity, so a burst turns the mix down briefly rather than pumping.
void Mixer::limit(float* out, int frames) {
  constexpr float kRelease = 0.080f;  // seconds to recover about 63 % of the way
  const float recover = 1.0f - std::exp(-1.0f / (kRelease * kSampleRate));
  float g = limiterGain_;
  for (int i = 0; i < frames; ++i) {
    float* frame = out + static_cast<std::ptrdiff_t>(i) * kChannels;
    const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
    g += (1.0f - g) * recover;
    if (peak * g > kLimiterCeiling) g = kLimiterCeiling / peak;
    frame[0] *= g;
    frame[1] *= g;
  }
  limiterGain_ = g;
}

bool Mixer::feed(std::size_t slot, std::int64_t ahead, bool onlyHeard) {
  std::shared_ptr<audio_detail::ClipStream> stream;  // released last, with no lock held
  {
    std::lock_guard lock(mutex_);
    if (slot >= voices_.size()) return false;
    const Voice& v = voices_[slot];
    if (onlyHeard ? !wantsSamples(v) : !v.alive || !v.stream || !moving(v)) return false;
    stream = v.stream;
  }
  std::lock_guard decoding(stream->decoding());
  audio_detail::ClipStream::Plan plan;
  bool loop = false;
  {
    std::lock_guard lock(mutex_);
    const Voice& v = voices_[slot];
    if (v.stream != stream) return false;  // replaced meanwhile
    loop = v.loop;
    // Far ahead the thread waits for room for a whole chunk, so it decodes in long parts.
    if (onlyHeard && farAhead_ && !lowOn(v)) return false;
    const std::int64_t keepBack = v.cursor - v.anchor + audio_detail::ClipStream::kHistory;
    plan = stream->plan(v.cursor, ahead, keepBack, loop, onlyHeard ? feedChunk_ : kFeedChunk);
  }
  if (plan.frames == 0 && !plan.reset) return false;
  stream->decode(plan, loop, onlyHeard ? decodePool_.get() : nullptr);
  stream->commit(plan, loop, &mutex_);
  return plan.frames > 0;
}

void Mixer::decodeAhead(double seconds) {
  const auto ahead = static_cast<std::int64_t>(std::max(0.0, seconds) * kSampleRate);
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    count = voices_.size();
  }
  for (std::size_t i = 0; i < count; ++i)
    while (feed(i, ahead, false)) {
    }
}

// The voice's stream holds less than the feed-ahead less a chunk (a quarter of it far ahead) past
// its read head.
bool Mixer::lowOn(const Voice& v) const {
  const std::int64_t low = farAhead_ ? feedAhead_ - feedChunk_ : feedAhead_ / 2;
  return v.stream->bufferedAhead(v.cursor, v.loop) < low;
}

// A stream someone reads runs low.
bool Mixer::feedWanted() const {
  for (const Voice& v : voices_)
    if (wantsSamples(v) && lowOn(v)) return true;
  return false;
}

bool Mixer::moving(const Voice& v) {
  return v.state == State::Playing || v.state == State::Draining;
}

// Someone reads the voice's samples: a device mixes it, or its spectrum is read. Far ahead, a
// voice whose spectrum will be read is decoded from its cue before it starts.
bool Mixer::wantsSamples(const Voice& v) const {
  if (!v.alive || !v.stream) return false;
  if (farAhead_ && v.spectrumRead) return true;
  return moving(v) && (mixing_ || v.spectrumRead);
}

void Mixer::watchSpectrum(VoiceId id) {
  {
    std::lock_guard lock(mutex_);
    Voice* v = find(id);
    if (!v || !v->stream || v->spectrumRead) return;
    v->spectrumRead = true;
  }
  wakeFeeder();
}

void Mixer::wakeFeeder() {
  if (!feeder_.joinable()) return;
  {
    std::lock_guard lock(feederMutex_);
    feederWoken_ = true;
  }
  feederWake_.notify_one();
}

// The decoder thread: keeps every stream that someone hears or analyses half a second (or the
// far feed-ahead) ahead, a chunk at a time so a spectrum waiting for the same stream waits
// briefly. Woken by the main
// thread's calls that move voices, and every few milliseconds for a real device's callback.
void Mixer::runFeeder() {
  constexpr auto kPoll = std::chrono::milliseconds(5);
  std::unique_lock wake(feederMutex_);
  while (!feederQuit_) {
    wake.unlock();
    bool worked = false;
    std::size_t count = 0;
    std::int64_t ahead = 0;
    {
      std::lock_guard lock(mutex_);
      count = voices_.size();
      ahead = feedAhead_;
    }
    for (std::size_t i = 0; i < count; ++i) worked = feed(i, ahead, true) || worked;
    wake.lock();
    if (!worked) feederWake_.wait_for(wake, kPoll, [this] { return feederQuit_ || feederWoken_; });
    feederWoken_ = false;
  }
}

void Mixer::spectrum(VoiceId id, std::span<float, kSpectrumBins> out) {
  Digest unused;
  spectrum(id, out, nullptr, unused);
}

void Mixer::spectrum(VoiceId id, std::span<float, kSpectrumBins> out, DigestFn digest,
                     Digest& summary) {
  // Plain pointers: only this thread replaces or drops a voice's clip and stream, so they stay
  // alive through this call without touching their shared counts.
  SpectrumSource source;
  {
    std::lock_guard lock(mutex_);
    // Untimed, the position does not depend on the clock.
    const Clock::time_point now = timed_ ? Clock::now() : Clock::time_point{};
    Voice* v = find(id);
    if (v && v->clip && audible(*v, now)) {
      v->spectrumRead = true;
      v->digest = digest;
      spectrumVoice_ = id;
      source = {
          {id, v->clipSerial, static_cast<std::int64_t>(heardFrame(*v, now)), v->volume, digest},
          v->clip.get(),
          v->stream.get(),
          v->loop};
    }
  }
  if (!source.clip) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (digest) summary = digest(out);
    return;
  }
  // Foreseen by the analyser threads, or computed here already (several bars read the same
  // music). Otherwise computed here, never waited for.
  if (computed_.valid && computed_.key == source.key) {
    std::copy(computed_.bins.begin(), computed_.bins.end(), out.begin());
    summary = computed_.digest;
    return;
  }
  if (foresight_ && foresight_->read(source.key, out, summary)) {
    ++foreseenReads_;
    return;
  }
  gatherSpectrumInput(source, spectrumInput_);
  analyser_->analyse(spectrumInput_, source.key.gain, out);
  if (digest) summary = digest(out);
  computed_.key = source.key;
  computed_.valid = true;
  std::copy(out.begin(), out.end(), computed_.bins.begin());
  computed_.digest = digest ? summary : Digest{};
}

// Fills `input` with channel 0 of the window that ends at the job's frame. Takes the locks it needs
// itself (the ring's; the decoding and mixer locks only to decode), so it runs on either thread.
void Mixer::gatherSpectrumInput(const SpectrumSource& job, std::span<float> input) {
  constexpr auto kWindow = static_cast<std::int64_t>(SpectrumAnalyser::kWindow);
  const AudioClip& clip = *job.clip;
  const std::int64_t end = std::min(job.key.endFrame, static_cast<std::int64_t>(clip.frames()));
  const std::int64_t from = std::max<std::int64_t>(0, end - kWindow);
  // Frames before the clip's start read as silence, as they do after a loop wraps.
  const auto silent = static_cast<std::size_t>(kWindow - (end - from));
  std::fill_n(input.begin(), silent, 0.0f);
  if (!job.stream) {
    for (std::int64_t f = from; f < end; ++f)
      input[silent + static_cast<std::size_t>(f - from)] =
          clip.sample(static_cast<std::size_t>(f), 0);
    return;
  }
  audio_detail::ClipStream& stream = *job.stream;
  // Copies channel 0 of [from, end) from the ring; false (the rest silent) at a frame it lacks.
  // Only the ring's own lock is held, never the mixer's, so the main thread's calls go on.
  const auto gather = [&] {
    float* out = input.data() + silent;
    const std::int64_t got = stream.copyChannel(from, end - from, job.loop, 0, out);
    if (got == end - from) return true;
    std::fill(out + got, input.data() + input.size(), 0.0f);
    return false;
  };
  // The decoder thread is usually ahead; when it is not (a cue, or a headless run faster than
  // it decodes) the frames are decoded here, so the spectrum never depends on timing.
  if (gather()) return;
  std::lock_guard decoding(stream.decoding());
  audio_detail::ClipStream::Plan plan;
  {
    std::lock_guard lock(mutex_);
    plan = stream.plan(from, end - from, 0, job.loop, stream.capacity());
  }
  if (plan.frames > 0 || plan.reset) {
    stream.decode(plan, job.loop);
    stream.commit(plan, job.loop, &mutex_);
  }
  gather();  // what is still missing cannot be decoded: silence
}

void Mixer::prepareSpectra(std::int64_t ahead) {
#ifdef __EMSCRIPTEN__  // the web has no threads: a spectrum is analysed when it is read
  (void)ahead;
  return;
#endif
  Foresight::Run next;
  bool onRun = false;
  {
    std::lock_guard lock(mutex_);
    const Voice* v = find(spectrumVoice_);
    // A real device's position moves between now and the read: nothing to foresee. Untimed, the
    // position does not depend on the clock.
    if (timed_ || !v || !v->clip || !v->spectrumRead || !audible(*v, {})) return;
    next.key = {spectrumVoice_, v->clipSerial, static_cast<std::int64_t>(heardFrame(*v, {})),
                v->volume, v->digest};
    next.loop = v->loop;
    onRun = foresight_ && foresight_->onRun(next.key, next.loop, ahead);
    // Only a new run holds on to what it reads: a steady frame touches no shared counts.
    if (!onRun) {
      next.clip = v->clip;
      next.stream = v->stream;
    }
  }
  if (onRun) {
    foresight_->advance(next.key);
    return;
  }
  if (!foresight_) foresight_ = std::make_unique<Foresight>(*this);  // its slots: a few 100 KB
  foresight_->start(std::move(next), ahead);
}

}  // namespace bc
