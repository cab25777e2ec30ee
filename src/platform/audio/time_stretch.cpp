#include "platform/audio/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

namespace bc {

namespace {
constexpr long kBlock = 1024;  // frames fed or retrieved at once
constexpr double kLagPerStretch = 256;
}  // namespace

TimeStretch::TimeStretch(int channels, double speed)
    : channels_(std::clamp(channels, 1, 2)), speed_(std::clamp(speed, 0.25, 1.0)) {
  using RB = RubberBand::RubberBandStretcher;
  stretcher_ = std::make_unique<RB>(
      static_cast<size_t>(AudioClip::kSampleRate), static_cast<size_t>(channels_),
      RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort, 1.0 / speed_, 1.0);
  stretcher_->setMaxProcessSize(kBlock);
  interleaved_.resize(static_cast<size_t>(kBlock * channels_));
  planes_.assign(static_cast<size_t>(channels_), std::vector<float>(kBlock));
  for (auto& p : planes_) planePointers_.push_back(p.data());
}

TimeStretch::~TimeStretch() = default;

void TimeStretch::feed(Input& input, long frames, bool silent) {
  frames = std::min(frames, kBlock);
  long got = silent || inputEnded_ ? 0 : input.read(interleaved_.data(), frames);
  if (got < 0) got = 0;
  if (!silent && got == 0) inputEnded_ = true;
  const long n = silent ? frames : (got > 0 ? got : frames);
  for (long i = 0; i < n; ++i)
    for (int c = 0; c < channels_; ++c)
      planes_[static_cast<size_t>(c)][static_cast<size_t>(i)] =
          silent || got == 0 ? 0.0f : interleaved_[static_cast<size_t>(i * channels_ + c)];
  stretcher_->process(planePointers_.data(), static_cast<size_t>(n), false);
}

void TimeStretch::seek(Input& input, std::int64_t frame) {
  stretcher_->reset();
  inputEnded_ = false;
  const auto from = static_cast<std::int64_t>(std::llround(static_cast<double>(frame) * speed_));
  auto pad = static_cast<std::int64_t>(stretcher_->getPreferredStartPad());
  // The pad is the input before `from`: silence before the clip's start, the music after it.
  const std::int64_t silent = std::max<std::int64_t>(0, pad - from);
  for (std::int64_t left = silent; left > 0; left -= kBlock)
    feed(input, static_cast<long>(std::min<std::int64_t>(left, kBlock)), true);
  if (!input.seek(from - (pad - silent))) inputEnded_ = true;
  for (std::int64_t left = pad - silent; left > 0;) {
    const long n = static_cast<long>(std::min<std::int64_t>(left, kBlock));
    feed(input, n, false);
    left -= n;
  }
  // The reported delay leaves the output about 256 frames per unit of stretch late (measured
  // with tone bursts, tests/platform/audio/time_stretch_test.cpp); those are trimmed too.
  discard_ = static_cast<std::int64_t>(stretcher_->getStartDelay()) +
             std::llround(kLagPerStretch * (1.0 / speed_ - 1.0));
}

void TimeStretch::read(Input& input, float* out, long frames) {
  long done = 0;
  while (done < frames) {
    const int available = stretcher_->available();
    if (available > 0) {
      const long want = discard_ > 0 ? static_cast<long>(std::min<std::int64_t>(discard_, kBlock))
                                     : std::min(frames - done, kBlock);
      const auto got = static_cast<long>(stretcher_->retrieve(
          planePointers_.data(), static_cast<size_t>(std::min<long>(want, available))));
      if (discard_ > 0) {
        discard_ -= got;
        continue;
      }
      for (long i = 0; i < got; ++i)
        for (int c = 0; c < channels_; ++c)
          out[(done + i) * channels_ + c] = planes_[static_cast<size_t>(c)][static_cast<size_t>(i)];
      done += got;
      continue;
    }
    if (inputEnded_ && available <= 0) {
      // Keep the tail coming: silence pushes out what the stretcher still holds.
      feed(input, kBlock, true);
      if (stretcher_->available() <= 0) {
        std::fill(out + done * channels_, out + frames * channels_, 0.0f);
        return;
      }
      continue;
    }
    const auto required = static_cast<long>(std::max<size_t>(stretcher_->getSamplesRequired(), 1));
    feed(input, required, false);
  }
}

}  // namespace bc
