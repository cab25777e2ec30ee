/*
 * Slows audio by pulling blocks from the caller's Input, pushing them through a Rubber Band
 * stretcher and handing back its output interleaved. The library is reached through one table of
 * calls, filled from the shared library or, on Emscripten, from lambdas, so the class code is the
 * same for both. seek() resets and primes the stretcher and sets discard_, which read() works off
 * before it delivers a frame. Both push input through feed(), which sets inputEnded_ once the
 * input runs dry. planes_ carries blocks in both directions, so read() copies retrieved frames out
 * before it feeds again.
 */
#include "platform/audio/time_stretch.h"

#include <rubberband/rubberband-c.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/dynlib/library_calls.h"

#ifdef __EMSCRIPTEN__
#include <rubberband/RubberBandStretcher.h>

#include <memory>
#endif

namespace bc {

namespace {

// Also the length of each plane and the stretcher's maximum process size, so no feed or retrieve
// may exceed it.
constexpr long kBlock = 1024;  // frames fed or retrieved at once
constexpr double kLagPerStretch = 256;

// The library's C interface: nothing of its C++ ABI crosses the dlopen boundary.
struct StretchCalls {
  // decltype takes each signature from the library's header without needing the symbol at link
  // time.
  decltype(&::rubberband_new) make;
  decltype(&::rubberband_delete) destroy;
  decltype(&::rubberband_reset) reset;
  decltype(&::rubberband_set_max_process_size) setMaxProcessSize;
  decltype(&::rubberband_get_preferred_start_pad) preferredStartPad;
  decltype(&::rubberband_get_start_delay) startDelay;
  decltype(&::rubberband_get_samples_required) samplesRequired;
  decltype(&::rubberband_process) process;
  decltype(&::rubberband_available) available;
  decltype(&::rubberband_retrieve) retrieve;
};

#ifdef __EMSCRIPTEN__
// Linked statically (single-file build of the C++ library): the same table over its class.
using Stretcher = RubberBand::RubberBandStretcher;
// Valid only for handles from the make entry below, which are Stretcher pointers in disguise.
Stretcher& in(RubberBandState s) {
  return *reinterpret_cast<Stretcher*>(s);
}

// Entries match StretchCalls by position, so both must keep the same order.
const OpenedCalls<StretchCalls>& opened() {
  static const OpenedCalls<StretchCalls> o{
      {[](unsigned rate, unsigned channels, RubberBandOptions options, double ratio, double pitch) {
         // Owned by the handle from here to destroy below.
         return reinterpret_cast<RubberBandState>(
             std::make_unique<Stretcher>(rate, channels, static_cast<Stretcher::Options>(options),
                                         ratio, pitch)
                 .release());
       },
       [](RubberBandState s) { std::unique_ptr<Stretcher> owned(&in(s)); },
       [](RubberBandState s) { in(s).reset(); },
       [](RubberBandState s, unsigned n) { in(s).setMaxProcessSize(n); },
       [](RubberBandState s) { return static_cast<unsigned>(in(s).getPreferredStartPad()); },
       [](RubberBandState s) { return static_cast<unsigned>(in(s).getStartDelay()); },
       [](RubberBandState s) { return static_cast<unsigned>(in(s).getSamplesRequired()); },
       [](RubberBandState s, const float* const* input, unsigned n, int final) {
         in(s).process(input, n, final != 0);
       },
       [](RubberBandState s) { return in(s).available(); },
       [](RubberBandState s, float* const* output, unsigned n) {
         return static_cast<unsigned>(in(s).retrieve(output, n));
       }},
      {},
      true};
  return o;
}
#else
// Pairs each exported name with the field it fills; a call added to StretchCalls needs an entry
// here and a lambda in the Emscripten table.
struct StretchLibrary {
  using Calls = StretchCalls;
  static constexpr const char* sonames[] = {"librubberband.so.2"};
  static constexpr const char* package = "librubberband2";
  static constexpr const char* feature = "the time stretch";
  static constexpr std::tuple symbols{
      Symbol{"rubberband_new", &Calls::make},
      Symbol{"rubberband_delete", &Calls::destroy},
      Symbol{"rubberband_reset", &Calls::reset},
      Symbol{"rubberband_set_max_process_size", &Calls::setMaxProcessSize},
      Symbol{"rubberband_get_preferred_start_pad", &Calls::preferredStartPad},
      Symbol{"rubberband_get_start_delay", &Calls::startDelay},
      Symbol{"rubberband_get_samples_required", &Calls::samplesRequired},
      Symbol{"rubberband_process", &Calls::process},
      Symbol{"rubberband_available", &Calls::available},
      Symbol{"rubberband_retrieve", &Calls::retrieve},
  };
};

// Opened once for the process (thread-safe); the library stays loaded.
const OpenedCalls<StretchCalls>& opened() {
  return OnFirstUse<StretchLibrary>::opened();
}
#endif

}  // namespace

// `why` is written only on failure.
bool TimeStretch::available(std::string& why) {
  if (!opened().ok) why = opened().error;
  return opened().ok;
}

// unique_ptr skips the deleter for null, so this runs only for a stretcher the opened table made.
void TimeStretch::Deleter::operator()(RubberBandState_* state) const {
  opened().calls.destroy(state);
}

// Out-of-range arguments are clamped: a speed of 0.1 runs, and is reported by speed(), as 0.25.
// Buffers passed to read() hold the clamped channel count.
TimeStretch::TimeStretch(int channels, double speed)
    : channels_(std::clamp(channels, 1, 2)), speed_(std::clamp(speed, 0.25, 1.0)) {
  interleaved_.resize(static_cast<size_t>(kBlock * channels_));
  planes_.assign(static_cast<size_t>(channels_), std::vector<float>(kBlock));
  // These pointers are kept for the object's life, so the planes must not be resized later.
  for (auto& p : planes_) planePointers_.push_back(p.data());
  if (!opened().ok) return;
  const StretchCalls& rb = opened().calls;
  // The time ratio is output length over input length, so speed 0.5 gives 2.0; the pitch scale of
  // 1.0 leaves the pitch alone.
  stretcher_.reset(rb.make(
      static_cast<unsigned>(AudioClip::kSampleRate), static_cast<unsigned>(channels_),
      RubberBandOptionProcessRealTime | RubberBandOptionEngineFiner | RubberBandOptionWindowShort,
      1.0 / speed_, 1.0));
  if (stretcher_) rb.setMaxProcessSize(stretcher_.get(), kBlock);
}

TimeStretch::~TimeStretch() = default;

// Pushes one block of at most kBlock frames. A short read is passed on at its own length: 120
// frames got of 300 feeds 120. A read of 0 or an error marks the input ended and feeds the full
// 300 as zeros; the input is then not read again until seek() clears the mark.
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
  // The final flag stays 0, so the stretcher still accepts the silence that pushes its tail out.
  opened().calls.process(stretcher_.get(), planePointers_.data(), static_cast<unsigned>(n), 0);
}

void TimeStretch::seek(Input& input, std::int64_t frame) {
  if (!stretcher_) return;
  const StretchCalls& rb = opened().calls;
  // Drops audio held from the old position; it has to come before the pad is fed.
  rb.reset(stretcher_.get());
  inputEnded_ = false;
  const auto from = static_cast<std::int64_t>(std::llround(static_cast<double>(frame) * speed_));
  auto pad = static_cast<std::int64_t>(rb.preferredStartPad(stretcher_.get()));
  // The pad is the input before `from`: silence before the clip's start, the music after it.
  const std::int64_t silent = std::max<std::int64_t>(0, pad - from);
  for (std::int64_t left = silent; left > 0; left -= kBlock)
    feed(input, static_cast<long>(std::min<std::int64_t>(left, kBlock)), true);
  // The target is never negative. With a pad of 2048, from = 500 means 1548 frames of silence and
  // a seek to 0, while from = 5000 means no silence and a seek to 2952. If the seek fails, zeros
  // stand in for the music.
  if (!input.seek(from - (pad - silent))) inputEnded_ = true;
  for (std::int64_t left = pad - silent; left > 0;) {
    const long n = static_cast<long>(std::min<std::int64_t>(left, kBlock));
    feed(input, n, false);
    left -= n;
  }
  // The reported delay leaves the output about 256 frames per unit of stretch late (measured
  // with tone bursts, tests/platform/audio/time_stretch_test.cpp); those are trimmed too.
  discard_ = static_cast<std::int64_t>(rb.startDelay(stretcher_.get())) +
             std::llround(kLagPerStretch * (1.0 / speed_ - 1.0));
}

// Loops between retrieving what is ready and feeding more, until `frames` frames are written or
// the tail runs out.
void TimeStretch::read(Input& input, float* out, long frames) {
  if (!stretcher_) {
    std::fill(out, out + frames * channels_, 0.0f);
    return;
  }
  const StretchCalls& rb = opened().calls;
  RubberBandState_* s = stretcher_.get();
  long done = 0;
  while (done < frames) {
    const int available = rb.available(s);
    if (available > 0) {
      // Trimming is bounded by discard_, not by the caller's request, and leaves `done` alone: a
      // discard_ of 1500 goes as at most 1024 frames, then the rest.
      const long want = discard_ > 0 ? static_cast<long>(std::min<std::int64_t>(discard_, kBlock))
                                     : std::min(frames - done, kBlock);
      const auto got = static_cast<long>(rb.retrieve(
          s, planePointers_.data(), static_cast<unsigned>(std::min<long>(want, available))));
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
      // If a whole block of silence brings nothing out, the rest of the request is zeroed, so the
      // loop cannot spin.
      if (rb.available(s) <= 0) {
        std::fill(out + done * channels_, out + frames * channels_, 0.0f);
        return;
      }
      continue;
    }
    // At least one frame is requested even if the library reports 0, so each pass feeds something.
    const auto required = static_cast<long>(std::max(rb.samplesRequired(s), 1u));
    feed(input, required, false);
  }
}

}  // namespace bc
