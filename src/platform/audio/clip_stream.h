// Private to the audio module: what one voice playing a streamed clip holds, its decoder and the
// ring buffer of decoded frames around the play position.
//
// The ring holds a run of consecutive frames as the voice will play them: offset i is clip frame
// (start + i), wrapping to the clip's start for a looping voice. Filling it is three steps so the
// decoding itself runs outside the mixer's lock: plan() (mixer lock) says which frames to decode,
// decode() (no mixer lock) decodes them into scratch, commit() (mixer lock) appends them, dropping
// the oldest frames beyond the capacity. Whoever fills it (the mixer's decoder thread, or the main
// thread when the spectrum needs frames the decoder has not reached) holds decoding() throughout,
// taken before the mixer's lock. mix() only reads, under the mixer's lock: it never decodes and
// never waits for the decoder. The ring is always a true run of the clip's frames, so a fill
// planned before the voice moved or was cued elsewhere commits harmlessly.
//
// A decode error or a file shorter than its header said reads as silence from there on. A
// stretched clip (AudioClip::stretched) decodes through a TimeStretch: its frames are the
// stretcher's output, frame k playing the music at frame k * speed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/ogg_stream.h"
#include "platform/audio/time_stretch.h"

namespace bc::audio_detail {

class ClipStream {
 public:
  // Half a second ahead of a real device's read head plus the spectrum's history fits with room.
  static constexpr std::int64_t kCapacity = 32768;  // frames
  static constexpr std::int64_t kHistory = 1024;    // frames the spectrum reads behind the listener

  explicit ClipStream(std::shared_ptr<const AudioClip> clip);
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  struct Plan {
    std::int64_t from = 0;    // first clip frame to decode
    std::int64_t frames = 0;  // how many, wrapping at the end when looping
    bool reset = false;       // the ring restarts at `from` (a seek)
    std::uint32_t generation = 0;
  };
  // At most `maxFrames` frames to decode so the ring holds `ahead` frames from clip frame `need`
  // and the `keepBack` frames before it.
  Plan plan(std::int64_t need, std::int64_t ahead, std::int64_t keepBack, bool loop,
            std::int64_t maxFrames) const;
  void decode(const Plan& plan, bool loop);
  void commit(const Plan& plan, bool loop);
  // Forgets the ring (the loop flag changed, so its wrapped part may be wrong); a fill planned
  // before is dropped at its commit.
  void clear() {
    count_ = 0;
    ++generation_;
  }
  std::mutex& decoding() { return decoding_; }

  // Frames of clip frame `frame` onwards that the ring holds contiguously (up to the clip's end),
  // with *data pointing at the first; 0 when it does not hold that frame.
  std::int64_t readable(std::int64_t frame, bool loop, const float** data) const;
  // Frames the ring holds from clip frame `frame` on (0 when it does not hold that frame).
  std::int64_t bufferedAhead(std::int64_t frame, bool loop) const;

 private:
  std::int64_t offsetOf(std::int64_t frame, bool loop) const;
  void decodeStretched(const Plan& plan, bool loop);

  // The decoder as the stretcher's input.
  class DecoderInput final : public TimeStretch::Input {
   public:
    explicit DecoderInput(ClipStream& s) : s_(s) {}
    bool seek(std::int64_t frame) override;
    long read(float* out, long frames) override;

   private:
    ClipStream& s_;
  };

  std::shared_ptr<const AudioClip> clip_;  // keeps the encoded bytes alive
  OggStream decoder_;
  bool decoderOk_ = false;
  std::int64_t decoderAt_ = -1;  // clip frame the decoder reads next
  std::int64_t frames_;          // of the clip
  int channels_;
  std::vector<float> ring_;
  std::int64_t head_ = 0;   // ring index of offset 0
  std::int64_t start_ = 0;  // clip frame at offset 0
  std::int64_t count_ = 0;
  std::uint32_t generation_ = 0;
  std::mutex decoding_;
  std::vector<float> scratch_;
  std::int64_t decoded_ = 0;              // frames in scratch_
  std::unique_ptr<TimeStretch> stretch_;  // a stretched clip's
  DecoderInput stretchInput_{*this};
  std::int64_t stretchAt_ = -1;  // output frame the stretcher gives next
};

}  // namespace bc::audio_detail
