// Audio clip: a sound at the mixer's rate, either decoded up front into interleaved float PCM or
// kept encoded and decoded by the voice that plays it (streamed).
//
// Streamed: OGG files at 48000 Hz longer than kStreamAbove seconds (the music), unless the caller
// asks for the whole decode; loading one reads the headers only. samples() is then empty and
// encoded() holds the file's bytes; the mixer decodes while it plays (see mixer.h). Short effects,
// WAV files and anything to resample are decoded whole.
//
// Sources: OGG Vorbis (vorbisfile) and WAV (RIFF parsed here: 16-bit PCM or 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE). The format is told from the bytes, not from the file name. Mono and
// stereo only. Anything not at 48000 Hz is resampled linearly on load, so every clip has
// sampleRate() == kSampleRate and frames() counts frames at that rate.
//
// Loading never throws and never crashes on bad bytes: on failure it returns nullptr and sets
// `error` to a one-line reason that names the file. Clips are immutable once built and shared
// (std::shared_ptr<const AudioClip>) between the main thread and the audio callback.
//
// Limits: files above 256 MB and sounds longer than 15 minutes are refused. Non-finite samples in
// a file are replaced by silence. Depends on libvorbisfile only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bc {

class AudioClip {
  struct Private;  // only the factories can name it, so only they construct clips

 public:
  static constexpr int kSampleRate = 48000;
  static constexpr double kStreamAbove = 10.0;  // seconds

  enum class Decoding {
    Auto,   // stream what may be streamed and is longer than kStreamAbove
    Whole,  // decode everything up front
    Stream  // stream whatever may be streamed, however short
  };

  // Reads and decodes a file. The error text starts with the file's name.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file,
                                               std::string& error,
                                               Decoding decoding = Decoding::Auto);
  // Decodes the bytes of a whole OGG or WAV file (for assets that do not live on disk).
  static std::shared_ptr<const AudioClip> decode(std::span<const std::byte> bytes, std::string name,
                                                 std::string& error,
                                                 Decoding decoding = Decoding::Auto);
  // Wraps generated samples. A trailing partial frame is dropped; a rate other than kSampleRate
  // is resampled. Returns nullptr when channels is not 1 or 2 or sampleRate is not positive.
  static std::shared_ptr<const AudioClip> fromSamples(std::vector<float> interleaved, int channels,
                                                      int sampleRate = kSampleRate,
                                                      std::string name = {});

  // A copy of `source` that plays at `speed` (0.25 .. 1) with its pitch kept (TimeStretch):
  // frames() grows by 1 / speed, while length() and every position the mixer takes or reports
  // for it stay in the source's seconds, the music's own time. A streamed source is stretched as
  // it plays; a decoded one here at once. Speed 1 returns the source itself.
  static std::shared_ptr<const AudioClip> stretched(const std::shared_ptr<const AudioClip>& source,
                                                    double speed);

  // Seconds of the source's music (the stretched clip plays them slower).
  float length() const {
    return static_cast<float>(static_cast<double>(frames_) * speed_ / kSampleRate);
  }
  // Seconds of the source's music per second played: 1, or the stretch's speed.
  double speed() const { return speed_; }
  int channels() const { return channels_; }
  int sampleRate() const { return kSampleRate; }
  std::size_t frames() const { return frames_; }
  const std::string& name() const { return name_; }
  bool streamed() const { return !encoded_.empty(); }
  std::span<const std::byte> encoded() const { return encoded_; }

  // frames() * channels() values, frame after frame; empty when streamed.
  std::span<const float> samples() const { return samples_; }
  float sample(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) +
                    static_cast<std::size_t>(channel)];
  }

  // Public for std::make_shared; callable only with the factories' private key.
  AudioClip(const Private&, std::vector<float> interleaved, int channels, std::string name);
  AudioClip(const Private&, std::vector<std::byte> encoded, int channels, std::size_t frames,
            std::string name);

 private:
  // decode(), taking the bytes from `owned` (which holds them) instead of copying when streamed.
  static std::shared_ptr<const AudioClip> fromBytes(std::span<const std::byte> bytes,
                                                    std::vector<std::byte>* owned, std::string name,
                                                    std::string& error, Decoding decoding);

  std::vector<float> samples_;
  std::vector<std::byte> encoded_;
  int channels_;
  std::size_t frames_;
  std::string name_;
  double speed_ = 1.0;
};

}  // namespace bc
