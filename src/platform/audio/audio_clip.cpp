/*
 * Turns WAV or OGG bytes, or generated samples, into immutable clips of two kinds: float samples
 * at kSampleRate, or encoded bytes with a frame count, to be decoded during playback. load() and
 * decode() both end in fromBytes(), which first tries to keep a suitable OGG encoded and otherwise
 * decodes the whole input and hands it to fromSamples(). There the channel count and rate are
 * checked and other rates resampled. stretched() takes a finished clip and builds a slower one of
 * the same kind, running TimeStretch at once only for decoded samples.
 */
#include "platform/audio/audio_clip.h"

#include "platform/audio/time_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>  // Required for: reading the whole file
#include <system_error>

#include "platform/audio/clip_decoders.h"
#include "platform/audio/ogg_stream.h"

namespace bc {

// Defined only here: elsewhere the type is incomplete, so outside code cannot pass even a bare {}
// to the public constructors.
struct AudioClip::Private {};

namespace {

constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// Linear interpolation between neighbouring source frames; the last frame is held past the end so
// the tail does not fade towards zero.
std::vector<float> resample(const std::vector<float>& in, int channels, int fromRate) {
  const std::size_t ch = static_cast<std::size_t>(channels);
  const std::size_t inFrames = in.size() / ch;
  if (inFrames == 0) return {};
  // Source frames per output frame: from 24000 Hz it is 0.5, so output frame 3 reads at 1.5,
  // halfway between source frames 1 and 2.
  const double ratio = static_cast<double>(fromRate) / AudioClip::kSampleRate;
  const auto outFrames = static_cast<std::size_t>(
      std::llround(static_cast<double>(inFrames) * AudioClip::kSampleRate / fromRate));
  std::vector<float> out(outFrames * ch);
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double src = static_cast<double>(i) * ratio;
    auto i0 = static_cast<std::size_t>(src);
    if (i0 >= inFrames) i0 = inFrames - 1;
    // On the last source frame both neighbours are the same, so b - a is 0 and t no longer
    // matters.
    const std::size_t i1 = i0 + 1 < inFrames ? i0 + 1 : i0;
    const auto t = static_cast<float>(src - static_cast<double>(i0));
    for (std::size_t c = 0; c < ch; ++c) {
      const float a = in[i0 * ch + c];
      const float b = in[i1 * ch + c];
      out[i * ch + c] = a + (b - a) * t;
    }
  }
  return out;
}

}  // namespace

// frames_ is computed from samples_, not from the moved-from argument, so samples_ must stay
// declared before frames_ in the class. The channel count is a divisor and must not be 0.
AudioClip::AudioClip(const Private&, std::vector<float> interleaved, int channels, std::string name)
    : samples_(std::move(interleaved)),
      channels_(channels),
      frames_(samples_.size() / static_cast<std::size_t>(channels)),
      name_(std::move(name)) {}

// Nothing is decoded here, so the caller supplies the frame count. Non-empty encoded bytes are
// what make streamed() true.
AudioClip::AudioClip(const Private&, std::vector<std::byte> encoded, int channels,
                     std::size_t frames, std::string name)
    : encoded_(std::move(encoded)), channels_(channels), frames_(frames), name_(std::move(name)) {}

namespace {

// A decoded clip as the stretcher's input.
class SamplesInput final : public TimeStretch::Input {
 public:
  SamplesInput(std::span<const float> samples, int channels)
      : samples_(samples), channels_(channels) {}
  // An out-of-range frame still moves the position, to the nearest end, but returns false.
  bool seek(std::int64_t frame) override {
    at_ = std::clamp<std::int64_t>(frame, 0, frames());
    return at_ == frame;
  }
  // Near the end this returns fewer frames than asked, and 0 once at the end.
  long read(float* out, long frames) override {
    const long n = static_cast<long>(std::min<std::int64_t>(frames, this->frames() - at_));
    std::copy_n(samples_.begin() + at_ * channels_, n * channels_, out);
    at_ += n;
    return n;
  }

 private:
  std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
  std::span<const float> samples_;
  int channels_;
  std::int64_t at_ = 0;
};

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::stretched(
    const std::shared_ptr<const AudioClip>& source, double speed) {
  // Written as !(speed > 0) so that NaN is caught too and returns the source unchanged.
  if (!source || !(speed > 0) || speed >= 1.0) return source;
  speed = std::max(speed, 0.25);
  // At speed 0.5, 48000 frames become 96000, and length() multiplies by the speed again, so it
  // still gives 1 second.
  const auto frames =
      static_cast<std::size_t>(std::llround(static_cast<double>(source->frames_) / speed));
  std::shared_ptr<AudioClip> out;
  if (source->streamed()) {
    // The bytes remain those of the unstretched music while the frame count is the stretched one;
    // ClipStream bridges the two by making a TimeStretch when speed() is not 1.
    out = std::make_shared<AudioClip>(Private{}, source->encoded_, source->channels_, frames,
                                      source->name_);
  } else {
    std::vector<float> samples(frames * static_cast<std::size_t>(source->channels_));
    SamplesInput input(source->samples_, source->channels_);
    TimeStretch stretch(source->channels_, speed);
    stretch.seek(input, 0);
    stretch.read(input, samples.data(), static_cast<long>(frames));
    out = std::make_shared<AudioClip>(Private{}, std::move(samples), source->channels_,
                                      source->name_);
  }
  // Both constructors leave the speed at 1, so it is set here, before the clip is handed out as
  // const.
  out->speed_ = speed;
  return out;
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::vector<float> interleaved,
                                                        int channels, int sampleRate,
                                                        std::string name) {
  // Checked first because both values are used as divisors below.
  if ((channels != 1 && channels != 2) || sampleRate <= 0) return nullptr;
  // Seven stereo values become six, so the frame arithmetic below has no remainder.
  interleaved.resize(interleaved.size() - interleaved.size() % static_cast<std::size_t>(channels));
  if (sampleRate != kSampleRate) interleaved = resample(interleaved, channels, sampleRate);
  return std::make_shared<const AudioClip>(Private{}, std::move(interleaved), channels,
                                           std::move(name));
}

namespace {

// The frame count of an OGG file that can be streamed as it is, or 0 when it cannot (another
// rate, a length the headers do not tell, or shorter than `minSeconds`).
std::size_t streamableFrames(std::span<const std::byte> bytes, double minSeconds, int& channels) {
  audio_detail::OggStream stream;
  std::string ignored;  // a file that does not open is left to the whole decoder to explain
  if (!stream.open(bytes, ignored) || stream.sampleRate() != AudioClip::kSampleRate) return 0;
  const std::int64_t total = stream.totalFrames();
  // For a minimum of 10 seconds, exactly 480000 frames still qualifies. A sound over the upper
  // limit also gives 0, which sends it on to the whole decoder.
  if (total <= 0 || static_cast<double>(total) < minSeconds * AudioClip::kSampleRate ||
      static_cast<double>(total) > audio_detail::kMaxSeconds * AudioClip::kSampleRate)
    return 0;
  channels = stream.channels();
  return static_cast<std::size_t>(total);
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::decode(std::span<const std::byte> bytes,
                                                   std::string name, std::string& error,
                                                   Decoding decoding) {
  // Without an owned vector a streamed clip copies the bytes, so the caller's span need not
  // outlive this call.
  return fromBytes(bytes, nullptr, std::move(name), error, decoding);
}

std::shared_ptr<const AudioClip> AudioClip::fromBytes(std::span<const std::byte> bytes,
                                                      std::vector<std::byte>* owned,
                                                      std::string name, std::string& error,
                                                      Decoding decoding) {
  if (decoding != Decoding::Whole && audio_detail::looksLikeOgg(bytes)) {
    int channels = 0;
    // Decoding::Stream sets no minimum, so any OGG with a known positive length at the right rate
    // and within the limit qualifies.
    const double minSeconds = decoding == Decoding::Auto ? kStreamAbove : 0.0;
    if (const std::size_t frames = streamableFrames(bytes, minSeconds, channels); frames > 0) {
      // Moving the vector empties the storage's owner behind `bytes`, so this branch returns
      // without reading the span again.
      std::vector<std::byte> encoded =
          owned ? std::move(*owned) : std::vector<std::byte>(bytes.begin(), bytes.end());
      return std::make_shared<const AudioClip>(Private{}, std::move(encoded), channels, frames,
                                               std::move(name));
    }
  }
  audio_detail::DecodedPcm pcm;
  std::string why;
  bool ok = false;
  if (audio_detail::looksLikeWav(bytes)) {
    ok = audio_detail::decodeWav(bytes, pcm, why);
  } else if (audio_detail::looksLikeOgg(bytes)) {
    ok = audio_detail::decodeOgg(bytes, pcm, why);
  } else {
    why = bytes.empty() ? "the file is empty" : "neither a WAV nor an OGG file";
  }
  if (!ok) {
    error = name + ": " + why;
    return nullptr;
  }
  return fromSamples(std::move(pcm.samples), pcm.channels, pcm.sampleRate, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file,
                                                 std::string& error, Decoding decoding) {
  const std::string name = file.string();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = name + ": cannot open (" + ec.message() + ")";
    return nullptr;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    error = name + ": " + std::to_string(size) + " bytes is larger than the 256 MB audio limit";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  // A file that shrank after its size was taken fails here as a short read. An empty one passes,
  // and fromBytes() reports it.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = name + ": cannot read the file";
    return nullptr;
  }
  return fromBytes(bytes, &bytes, name, error, decoding);  // a streamed clip keeps these bytes
}

}  // namespace bc
