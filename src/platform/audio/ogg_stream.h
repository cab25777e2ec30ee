// Private to the audio module: an OGG Vorbis stream read from bytes in memory, frame by frame.
//
// Serves both the whole-clip decoder (read to the end) and the streamed clips (read while a voice
// plays, seek on a cue). Samples come out interleaved, non-finite values replaced by silence.
// Not thread-safe; the bytes must outlive the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bc::audio_detail {

class OggStream {
 public:
  OggStream();
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Reads the headers; false with a one-line reason when the bytes are no mono or stereo Vorbis.
  bool open(std::span<const std::byte> bytes, std::string& error);
  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  // Frames of the whole stream at its own rate, -1 when the stream cannot tell.
  std::int64_t totalFrames() const;

  // Up to maxFrames frames into out (maxFrames * channels() floats). 0 at the end, -1 on a
  // decode error (error says why).
  long read(float* out, long maxFrames, std::string& error);
  // Exact seek, so what follows is what a read from the start would give there.
  bool seek(std::int64_t frame);

 private:
  struct State;  // vorbisfile's handle and the memory reader, kept out of this header
  std::unique_ptr<State> state_;
  int channels_ = 0;
  int rate_ = 0;
};

}  // namespace bc::audio_detail
