#include "platform/audio/clip_stream.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/audio/decode_pool.h"

namespace bc::audio_detail {

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip, std::int64_t capacity,
                       std::int64_t maxFill)
    : clip_(std::move(clip)),
      frames_(static_cast<std::int64_t>(clip_->frames())),
      channels_(clip_->channels()),
      capacity_(std::max(capacity, kCapacity)),
      maxFill_(std::clamp<std::int64_t>(maxFill, 1, capacity_)),
      // Written before they are read (a fill writes every frame it commits, silence included), so
      // neither is cleared: a long ring's pages stay untouched until the music reaches them.
      ring_(
          std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(capacity_ * channels_))),
      scratch_(
          std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(maxFill_ * channels_))) {
  decoders_.push_back(std::make_unique<Decoder>());
  std::string error;
  decoder().ok = decoder().ogg.open(clip_->encoded(), error);
  decoder().at = decoder().ok ? 0 : -1;
  if (clip_->speed() != 1.0) stretch_ = std::make_unique<TimeStretch>(channels_, clip_->speed());
}

ClipStream::~ClipStream() = default;

bool ClipStream::DecoderInput::seek(std::int64_t frame) {
  Decoder& d = s_.decoder();
  if (!d.ok || frame < 0) return false;
  d.ok = d.ogg.seek(frame);
  d.at = d.ok ? frame : -1;
  return d.ok;
}

long ClipStream::DecoderInput::read(float* out, long frames) {
  Decoder& d = s_.decoder();
  if (!d.ok) return 0;
  std::string error;
  const long got = d.ogg.read(out, frames, error);
  if (got < 0) d.ok = false;
  if (got > 0) d.at += got;
  return std::max(got, 0L);
}

void ClipStream::decodeStretched(const Plan& plan, bool loop) {
  const auto ch = static_cast<std::int64_t>(channels_);
  std::int64_t at = plan.from;
  while (decoded_ < plan.frames) {
    if (at >= frames_) {
      if (!loop) break;
      at = 0;
    }
    if (stretchAt_ != at) stretch_->seek(stretchInput_, at);
    const std::int64_t n = std::min(plan.frames - decoded_, frames_ - at);
    stretch_->read(stretchInput_, scratch_.get() + decoded_ * ch, static_cast<long>(n));
    decoded_ += n;
    at += n;
    stretchAt_ = at;
  }
}

std::int64_t ClipStream::offsetOf(std::int64_t frame, bool loop) const {
  if (frame >= start_) return frame - start_;
  return loop ? frame + frames_ - start_ : -1;
}

ClipStream::Plan ClipStream::plan(std::int64_t need, std::int64_t ahead, std::int64_t keepBack,
                                  bool loop, std::int64_t maxFrames) const {
  Plan p;
  p.generation = generation_;
  if (frames_ == 0 || need < 0 || need > frames_) return p;
  keepBack = std::clamp<std::int64_t>(keepBack, 0, capacity_ / 2);
  // Without looping nothing lies past the end.
  const std::int64_t limit =
      loop ? capacity_ - keepBack : std::min(capacity_ - keepBack, frames_ - need);
  ahead = std::clamp<std::int64_t>(ahead, 0, limit);
  maxFrames = std::clamp<std::int64_t>(maxFrames, 1, maxFill_);
  const std::int64_t o = count_ > 0 ? offsetOf(need, loop) : -1;
  // A short way past the ring's end is decoded through: cheaper than a seek. No further than one
  // plan of maxFill_ can get, so a reader asking for that much has its frames after one plan.
  const bool reachable = o >= 0 && (o <= count_ || o - count_ + ahead <= maxFill_);
  if (!reachable) {  // the ring is elsewhere: start over at `need`, with what lies behind it
    const std::int64_t back = std::min(keepBack, need);
    p.reset = true;
    p.from = need - back;
    p.frames = std::min(back + ahead, maxFrames);
    return p;
  }
  const std::int64_t keptFrom = std::clamp<std::int64_t>(o - keepBack, 0, count_);
  const std::int64_t room = capacity_ - (count_ - keptFrom);
  const std::int64_t want = std::min(o + ahead - count_, room);
  if (want <= 0) return p;
  std::int64_t next = start_ + count_;
  if (next >= frames_) {
    if (!loop) return p;
    next %= frames_;
  }
  p.from = next;
  p.frames = std::min(loop ? want : std::min(want, frames_ - next), maxFrames);
  return p;
}

std::int64_t ClipStream::decodeRun(Decoder& d, std::int64_t from, std::int64_t frames, bool loop,
                                   float* out, std::int64_t& failedAt) const {
  const auto ch = static_cast<std::int64_t>(channels_);
  std::int64_t at = from, done = 0;
  failedAt = -1;
  std::string error;
  while (done < frames) {
    if (at >= frames_) {
      if (!loop) break;
      at = 0;
    }
    if (d.ok && d.at != at) {
      d.ok = d.ogg.seek(at);
      d.at = d.ok ? at : -1;
    }
    // Never past the clip's end, so a loop restarts exactly at its frame count.
    const std::int64_t n = std::min(frames - done, frames_ - at);
    long got = 0;
    if (d.ok) {
      got = d.ogg.read(out + done * ch, static_cast<long>(n), error);
      if (got < 0) d.ok = false;
    }
    if (got <= 0) {  // broken or short: silence for the rest of this run
      std::fill_n(out + done * ch, n * ch, 0.0f);
      if (failedAt < 0) failedAt = done;
      got = static_cast<long>(n);
      d.at = -1;
    } else {
      d.at = at + got;
    }
    done += got;
    at += got;
  }
  return done;
}

void ClipStream::decode(const Plan& plan, bool loop, DecodePool* pool) {
  decoded_ = 0;
  if (stretch_) return decodeStretched(plan, loop);
  // Without looping nothing lies past the end: only frames the clip has are worth a part.
  const std::int64_t real =
      loop ? plan.frames : std::clamp<std::int64_t>(frames_ - plan.from, 0, plan.frames);
  const int parts = pool && !failed_ && decoder().ok
                        ? static_cast<int>(std::min<std::int64_t>(
                              {pool->helpers() + 1, real / kMinPart, kMaxParts}))
                        : 1;
  std::int64_t failedAt = -1;
  if (parts <= 1) {
    decoded_ = decodeRun(decoder(), plan.from, plan.frames, loop, scratch_.get(), failedAt);
    return;
  }
  std::string error;
  while (static_cast<int>(decoders_.size()) < parts) {
    auto d = std::make_unique<Decoder>();
    d->ok = d->ogg.open(clip_->encoded(), error);
    if (!d->ok) break;  // the first decoder opened these bytes: only memory can fail here
    decoders_.push_back(std::move(d));
  }
  struct Part {
    std::int64_t begin = 0, end = 0;  // offsets in the fill
    std::int64_t failedAt = -1;
  };
  struct Context {
    ClipStream* self;
    std::int64_t from;
    bool loop;
    std::array<Part, kMaxParts> parts{};
  } context{this, plan.from, loop};
  const int count = std::min(parts, static_cast<int>(decoders_.size()));
  for (int p = 0; p < count; ++p) {
    Part& part = context.parts[static_cast<std::size_t>(p)];
    part.begin = real * p / count;
    part.end = real * (p + 1) / count;
  }
  pool->run(
      count,
      [](void* c, int p) {
        auto& ctx = *static_cast<Context*>(c);
        ClipStream& s = *ctx.self;
        Part& part = ctx.parts[static_cast<std::size_t>(p)];
        s.decodeRun(*s.decoders_[static_cast<std::size_t>(p)], (ctx.from + part.begin) % s.frames_,
                    part.end - part.begin, ctx.loop, s.scratch_.get() + part.begin * s.channels_,
                    part.failedAt);
      },
      &context);
  decoded_ = real;
  // The decoder that read the last part stands where a whole decode would: it reads on next.
  std::swap(decoders_.front(), decoders_[static_cast<std::size_t>(count - 1)]);
  // A part that failed makes the rest of the fill silent, as one decoder reading on would.
  for (int p = 0; p < count; ++p) {
    const Part& part = context.parts[static_cast<std::size_t>(p)];
    if (part.failedAt < 0) continue;
    const auto ch = static_cast<std::int64_t>(channels_);
    std::fill(scratch_.get() + (part.begin + part.failedAt) * ch, scratch_.get() + real * ch, 0.0f);
    decoder().ok = false;
    decoder().at = -1;
    failed_ = true;
    break;
  }
}

void ClipStream::commit(const Plan& plan, bool loop, std::mutex* readers) {
  const auto lockReaders = [readers] {
    return readers ? std::unique_lock(*readers) : std::unique_lock<std::mutex>();
  };
  std::int64_t n = 0, at = 0;
  std::uint32_t generation = 0;
  {
    const auto r = lockReaders();
    std::lock_guard lock(ringLock_);
    if (plan.generation != generation_) {
      decoded_ = 0;
      return;
    }
    if (plan.reset) {
      head_ = 0;
      start_ = plan.from;
      count_ = 0;
    }
    n = decoded_;
    decoded_ = 0;
    if (n <= 0) return;
    if (const std::int64_t drop = count_ + n - capacity_; drop > 0) {
      head_ = (head_ + drop) % capacity_;
      start_ += drop;
      if (start_ >= frames_ && loop) start_ %= frames_;
      count_ -= drop;
    }
    at = (head_ + count_) % capacity_;
    generation = generation_;
  }
  // The frames past the ring's count, which no reader looks at; every other writer of the ring
  // holds decoding() as the caller does, so nothing else writes them meanwhile.
  const auto ch = static_cast<std::int64_t>(channels_);
  for (std::int64_t i = 0; i < n;) {
    const std::int64_t run = std::min(n - i, capacity_ - at);
    std::copy_n(scratch_.get() + i * ch, run * ch, ring_.get() + at * ch);
    at = (at + run) % capacity_;
    i += run;
  }
  const auto r = lockReaders();
  std::lock_guard lock(ringLock_);
  if (generation_ == generation) count_ += n;  // else cleared meanwhile
}

std::int64_t ClipStream::readable(std::int64_t frame, bool loop, const float** data) const {
  if (count_ == 0 || frame < 0 || frame >= frames_) return 0;
  const std::int64_t o = offsetOf(frame, loop);
  if (o < 0 || o >= count_) return 0;
  const std::int64_t at = (head_ + o) % capacity_;
  *data = ring_.get() + at * channels_;
  return std::min({count_ - o, capacity_ - at, frames_ - frame});
}

std::int64_t ClipStream::bufferedAhead(std::int64_t frame, bool loop) const {
  if (count_ == 0 || frame < 0 || frame >= frames_) return 0;
  const std::int64_t o = offsetOf(frame, loop);
  return o < 0 || o >= count_ ? 0 : count_ - o;
}

std::int64_t ClipStream::copyChannel(std::int64_t from, std::int64_t frames, bool loop, int channel,
                                     float* out) const {
  std::lock_guard lock(ringLock_);
  std::int64_t done = 0;
  while (done < frames) {
    const float* src = nullptr;
    const std::int64_t got = std::min(readable(from + done, loop, &src), frames - done);
    if (got <= 0) break;
    src += channel;
    float* dst = out + done;
    if (channels_ == 1) {
      std::copy_n(src, got, dst);
    } else if (channels_ == 2) {  // a fixed stride the compiler can vectorise
      for (std::int64_t k = 0; k < got; ++k) dst[k] = src[2 * k];
    } else {
      for (std::int64_t k = 0; k < got; ++k) dst[k] = src[k * channels_];
    }
    done += got;
  }
  return done;
}

}  // namespace bc::audio_detail
