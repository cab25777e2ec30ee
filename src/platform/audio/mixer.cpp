#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_stream.h"
#include "platform/audio/spectrum_analyser.h"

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
  Draining,  // ran out during the last buffer; audible until the position reaches the end
};

}  // namespace

struct Mixer::Voice {
  std::shared_ptr<const AudioClip> clip;
  std::unique_ptr<audio_detail::ClipStream> stream;  // for a streamed clip
  std::uint32_t clipSerial = 0;                      // tells clips at a reused address apart
  std::uint32_t generation = 0;
  bool alive = false;
  State state = State::Stopped;
  bool loop = false;
  float volume = 1.0f;
  std::int64_t cursor = 0;  // next clip frame to hand to the device
  std::int64_t anchor = 0;  // first clip frame of the last buffer
  std::int64_t handed = 0;  // frames of this voice in the last buffer

  std::int64_t clipFrames() const { return clip ? static_cast<std::int64_t>(clip->frames()) : 0; }

  void cue(std::int64_t frame) {
    cursor = frame;
    anchor = frame;
    handed = 0;
  }
};

Mixer::Mixer() : analyser_(std::make_unique<SpectrumAnalyser>()) {
  voices_.reserve(32);
  spectrumInput_.resize(SpectrumAnalyser::kWindow);
}

Mixer::~Mixer() = default;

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
  std::unique_ptr<audio_detail::ClipStream> releaseStream;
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
  std::unique_ptr<audio_detail::ClipStream> stream;
  if (clip && clip->streamed()) stream = std::make_unique<audio_detail::ClipStream>(clip);
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    std::swap(v->clip, clip);
    std::swap(v->stream, stream);
    ++v->clipSerial;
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
    v->cue(v->cursor >= v->clipFrames() ? 0 : v->cursor);
    v->state = State::Playing;
  }
  primeStreams();
}

// A device that mixes should not wait for the next frame's decodeAhead() to hear a start or a cue.
void Mixer::primeStreams() {
  if (decodeAheadSeconds_ > 0.0) decodeAhead(decodeAheadSeconds_);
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

bool Mixer::setPosition(VoiceId id, double seconds) {
  const bool exact = cue(id, seconds);
  primeStreams();
  return exact;
}

bool Mixer::cue(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  Voice* v = find(id);
  if (!v) return false;
  const std::int64_t end = v->clipFrames();
  bool exact = v->clip != nullptr;
  std::int64_t frame = 0;
  if (!(seconds >= 0.0)) {  // negative or NaN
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

double Mixer::positionAt(VoiceId id, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v ? heardFrame(*v, now) / kSampleRate : 0.0;
}

double Mixer::heardFrame(const Voice& v, Clock::time_point now) const {
  if (v.state != State::Playing && v.state != State::Draining) {
    return static_cast<double>(v.cursor);
  }
  double ahead = static_cast<double>(v.handed);
  if (timed_) {
    const double elapsed = std::chrono::duration<double>(now - handedAt_).count() * deviceRate_;
    ahead = std::clamp(elapsed, 0.0, ahead);
  }
  const double frame = static_cast<double>(v.anchor) + ahead;
  const auto end = static_cast<double>(v.clipFrames());
  if (frame < end) return frame;
  return v.loop && end > 0 ? std::fmod(frame, end) : end;
}

bool Mixer::audible(const Voice& v, Clock::time_point now) const {
  if (v.state == State::Playing) return true;
  return v.state == State::Draining && heardFrame(v, now) < static_cast<double>(v.clipFrames());
}

void Mixer::mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  timed_ = false;
  render(out, frames);
}

void Mixer::mix(float* out, int frames, Clock::time_point handedAt) {
  std::lock_guard lock(mutex_);
  if (timed_ && frames > 0) measureDeviceRate(handedAt);
  timed_ = true;
  handedAt_ = handedAt;
  lastFrames_ = frames;
  render(out, frames);
}

// The device drains frames at its own clock's rate, which is not exactly 48000 per second of ours
// (and SDL's dummy driver runs a few per cent fast). Interpolating at the measured rate lets the
// position arrive at the end of a buffer just as the next one is handed over, instead of stepping
// at every callback. Averages of interval and size, not of their ratio, so callbacks that come in
// bursts still average out to the true rate.
void Mixer::measureDeviceRate(Clock::time_point handedAt) {
  constexpr double kSmoothing = 1.0 / 16;
  constexpr double kMaxGap = 0.25;  // seconds; longer means the device stalled, not its rate
  const double interval = std::chrono::duration<double>(handedAt - handedAt_).count();
  if (!(interval > 0.0 && interval < kMaxGap && lastFrames_ > 0)) return;
  if (intervalAverage_ == 0.0) {
    intervalAverage_ = interval;
    framesAverage_ = lastFrames_;
  } else {
    intervalAverage_ += (interval - intervalAverage_) * kSmoothing;
    framesAverage_ += (lastFrames_ - framesAverage_) * kSmoothing;
  }
  deviceRate_ = std::clamp(framesAverage_ / intervalAverage_, 0.5 * kSampleRate, 2.0 * kSampleRate);
}

void Mixer::advance(int frames) {
  std::lock_guard lock(mutex_);
  timed_ = false;
  render(nullptr, frames);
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

// out == nullptr: positions and states move exactly as when mixing, but nothing is summed or read.
void Mixer::render(float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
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
    v.anchor = v.cursor;
    std::int64_t done = 0;
    while (done < frames) {
      if (v.cursor >= end) {
        if (!v.loop || end == 0) break;
        v.cursor = 0;
      }
      const std::int64_t n = std::min<std::int64_t>(frames - done, end - v.cursor);
      if (out && !v.stream) {
        addFrames(out + done * kChannels, samples.data() + v.cursor * channels, n, channels,
                  v.volume);
      } else if (out) {
        // What the ring lacks (the decoder fell behind) plays as silence; the clock runs on.
        for (std::int64_t k = 0; k < n;) {
          const float* src = nullptr;
          const std::int64_t got = std::min(n - k, v.stream->readable(v.cursor + k, v.loop, &src));
          if (got == 0) break;
          addFrames(out + (done + k) * kChannels, src, got, channels, v.volume);
          k += got;
        }
      }
      v.cursor += n;
      done += n;
    }
    v.handed = done;
    if ((!v.loop || end == 0) && v.cursor >= end) v.state = State::Draining;
  }
}

void Mixer::decodeAhead(double seconds) {
  decodeAheadSeconds_ = seconds;
  const auto ahead = static_cast<std::int64_t>(std::max(0.0, seconds) * kSampleRate);
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    audio_detail::ClipStream* stream = nullptr;
    audio_detail::ClipStream::Plan plan;
    bool loop = false;
    {
      std::lock_guard lock(mutex_);
      Voice& v = voices_[i];
      if (!v.alive || !v.stream || v.state != State::Playing) continue;
      stream = v.stream.get();
      loop = v.loop;
      const std::int64_t keepBack = v.cursor - v.anchor + audio_detail::ClipStream::kHistory;
      plan = stream->plan(v.cursor, ahead, keepBack, loop);
    }
    if (plan.frames == 0 && !plan.reset) continue;
    // Only this thread replaces or destroys streams, so `stream` stays valid while unlocked.
    stream->decode(plan, loop);
    std::lock_guard lock(mutex_);
    stream->commit(plan, loop);
  }
}

void Mixer::spectrum(VoiceId id, std::span<float, kSpectrumBins> out) {
  constexpr auto kWindow = static_cast<std::int64_t>(SpectrumAnalyser::kWindow);
  const Clock::time_point now = Clock::now();
  std::lock_guard analyserLock(analyserMutex_);
  SpectrumKey key;
  const AudioClip* clip = nullptr;
  audio_detail::ClipStream* stream = nullptr;
  bool loop = false;
  {
    std::lock_guard lock(mutex_);
    const Voice* v = find(id);
    if (v && v->clip && audible(*v, now)) {
      key = {id, v->clipSerial, static_cast<std::int64_t>(heardFrame(*v, now)), v->volume};
      clip = v->clip.get();
      stream = v->stream.get();
      loop = v->loop;
    }
  }
  if (!clip) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  // Several bars read the same music in one frame: analyse it once.
  if (key == lastSpectrumKey_) {
    std::copy(lastSpectrum_.begin(), lastSpectrum_.end(), out.begin());
    return;
  }
  const std::int64_t end = std::min(key.endFrame, static_cast<std::int64_t>(clip->frames()));
  const std::int64_t from = std::max<std::int64_t>(0, end - kWindow);
  // Frames before the clip's start read as silence, as they do after a loop wraps.
  const auto silent = static_cast<std::size_t>(kWindow - (end - from));
  std::fill_n(spectrumInput_.begin(), silent, 0.0f);
  if (!stream) {
    for (std::int64_t f = from; f < end; ++f)
      spectrumInput_[silent + static_cast<std::size_t>(f - from)] =
          clip->sample(static_cast<std::size_t>(f), 0);
  } else {
    // Decoded on demand when nothing fed the ring (a device that does not mix); at most the
    // frames since the last read, or a seek. Only this thread replaces or destroys streams.
    audio_detail::ClipStream::Plan plan;
    {
      std::lock_guard lock(mutex_);
      plan = stream->plan(from, end - from, 0, loop);
    }
    if (plan.frames > 0 || plan.reset) {
      stream->decode(plan, loop);
      std::lock_guard lock(mutex_);
      stream->commit(plan, loop);
    }
    std::lock_guard lock(mutex_);
    const int channels = clip->channels();
    for (std::int64_t f = from; f < end;) {
      const float* src = nullptr;
      const std::int64_t got = stream->readable(f, loop, &src);
      const std::size_t at = silent + static_cast<std::size_t>(f - from);
      if (got == 0) {  // undecodable: silence
        std::fill(spectrumInput_.begin() + static_cast<std::ptrdiff_t>(at), spectrumInput_.end(),
                  0.0f);
        break;
      }
      const std::int64_t n = std::min(got, end - f);
      for (std::int64_t k = 0; k < n; ++k)
        spectrumInput_[at + static_cast<std::size_t>(k)] = src[k * channels];
      f += n;
    }
  }
  analyser_->analyse(spectrumInput_, key.gain, lastSpectrum_);
  lastSpectrumKey_ = key;
  std::copy(lastSpectrum_.begin(), lastSpectrum_.end(), out.begin());
}

}  // namespace bc
