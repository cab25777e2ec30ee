#include "platform/audio/clip_stream.h"

#include <algorithm>
#include <string>

namespace bc::audio_detail {

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip)
    : clip_(std::move(clip)),
      frames_(static_cast<std::int64_t>(clip_->frames())),
      channels_(clip_->channels()),
      ring_(static_cast<std::size_t>(kCapacity * channels_)),
      scratch_(static_cast<std::size_t>(kCapacity * channels_)) {
  std::string error;
  decoderOk_ = decoder_.open(clip_->encoded(), error);
  decoderAt_ = decoderOk_ ? 0 : -1;
  if (clip_->speed() != 1.0) stretch_ = std::make_unique<TimeStretch>(channels_, clip_->speed());
}

bool ClipStream::DecoderInput::seek(std::int64_t frame) {
  if (!s_.decoderOk_ || frame < 0) return false;
  s_.decoderOk_ = s_.decoder_.seek(frame);
  s_.decoderAt_ = s_.decoderOk_ ? frame : -1;
  return s_.decoderOk_;
}

long ClipStream::DecoderInput::read(float* out, long frames) {
  if (!s_.decoderOk_) return 0;
  std::string error;
  const long got = s_.decoder_.read(out, frames, error);
  if (got < 0) s_.decoderOk_ = false;
  if (got > 0) s_.decoderAt_ += got;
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
    stretch_->read(stretchInput_, scratch_.data() + decoded_ * ch, static_cast<long>(n));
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
  keepBack = std::clamp<std::int64_t>(keepBack, 0, kCapacity / 2);
  // Without looping nothing lies past the end.
  const std::int64_t limit =
      loop ? kCapacity - keepBack : std::min(kCapacity - keepBack, frames_ - need);
  ahead = std::clamp<std::int64_t>(ahead, 0, limit);
  maxFrames = std::clamp<std::int64_t>(maxFrames, 1, kCapacity);
  const std::int64_t o = count_ > 0 ? offsetOf(need, loop) : -1;
  // A short way past the ring's end is decoded through: cheaper than a seek.
  const bool reachable = o >= 0 && (o <= count_ || o - count_ + ahead <= kCapacity);
  if (!reachable) {  // the ring is elsewhere: start over at `need`, with what lies behind it
    const std::int64_t back = std::min(keepBack, need);
    p.reset = true;
    p.from = need - back;
    p.frames = std::min(back + ahead, maxFrames);
    return p;
  }
  const std::int64_t keptFrom = std::clamp<std::int64_t>(o - keepBack, 0, count_);
  const std::int64_t room = kCapacity - (count_ - keptFrom);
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

void ClipStream::decode(const Plan& plan, bool loop) {
  decoded_ = 0;
  if (stretch_) return decodeStretched(plan, loop);
  const auto ch = static_cast<std::int64_t>(channels_);
  std::int64_t at = plan.from;
  std::string error;
  while (decoded_ < plan.frames) {
    if (at >= frames_) {
      if (!loop) break;
      at = 0;
    }
    if (decoderOk_ && decoderAt_ != at) {
      decoderOk_ = decoder_.seek(at);
      decoderAt_ = decoderOk_ ? at : -1;
    }
    // Never past the clip's end, so a loop restarts exactly at its frame count.
    const std::int64_t n = std::min(plan.frames - decoded_, frames_ - at);
    long got = 0;
    if (decoderOk_) {
      got = decoder_.read(scratch_.data() + decoded_ * ch, static_cast<long>(n), error);
      if (got < 0) decoderOk_ = false;
    }
    if (got <= 0) {  // broken or short: silence for the rest of this run
      std::fill_n(scratch_.begin() + decoded_ * ch, n * ch, 0.0f);
      got = static_cast<long>(n);
      decoderAt_ = -1;
    } else {
      decoderAt_ = at + got;
    }
    decoded_ += got;
    at += got;
  }
}

void ClipStream::commit(const Plan& plan, bool loop) {
  if (plan.generation != generation_) {
    decoded_ = 0;
    return;
  }
  if (plan.reset) {
    head_ = 0;
    start_ = plan.from;
    count_ = 0;
  }
  const std::int64_t n = decoded_;
  decoded_ = 0;
  if (n <= 0) return;
  if (const std::int64_t drop = count_ + n - kCapacity; drop > 0) {
    head_ = (head_ + drop) % kCapacity;
    start_ += drop;
    if (start_ >= frames_ && loop) start_ %= frames_;
    count_ -= drop;
  }
  const auto ch = static_cast<std::int64_t>(channels_);
  for (std::int64_t i = 0; i < n;) {
    const std::int64_t at = (head_ + count_) % kCapacity;
    const std::int64_t run = std::min(n - i, kCapacity - at);
    std::copy_n(scratch_.begin() + i * ch, run * ch, ring_.begin() + at * ch);
    count_ += run;
    i += run;
  }
}

std::int64_t ClipStream::readable(std::int64_t frame, bool loop, const float** data) const {
  if (count_ == 0 || frame < 0 || frame >= frames_) return 0;
  const std::int64_t o = offsetOf(frame, loop);
  if (o < 0 || o >= count_) return 0;
  const std::int64_t at = (head_ + o) % kCapacity;
  *data = ring_.data() + at * channels_;
  return std::min({count_ - o, kCapacity - at, frames_ - frame});
}

std::int64_t ClipStream::bufferedAhead(std::int64_t frame, bool loop) const {
  if (count_ == 0 || frame < 0 || frame >= frames_) return 0;
  const std::int64_t o = offsetOf(frame, loop);
  return o < 0 || o >= count_ ? 0 : count_ - o;
}

}  // namespace bc::audio_detail
