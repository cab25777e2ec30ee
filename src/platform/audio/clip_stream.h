// Private to the audio module: what one voice playing a streamed clip holds, its decoder and the
// ring buffer of decoded frames around the play position.
//
// The ring holds a run of consecutive frames as the voice will play them: offset i is clip frame
// (start + i), wrapping to the clip's start for a looping voice. Filling it is three steps so the
// decoding itself runs outside the mixer's lock: plan() (mixer lock) says which frames to decode,
// decode() (no mixer lock) decodes them into scratch, commit() appends them, dropping the oldest
// frames beyond the capacity (taking the mixer's lock itself, only around the bookkeeping). Whoever
// fills it (the mixer's decoder thread, or the main thread when the spectrum needs frames the
// decoder has not reached) holds decoding() throughout, taken before the mixer's lock. mix() only
// reads, under the mixer's lock: it never decodes and never waits for the decoder. The ring is
// always a true run of the clip's frames, so a fill planned before the voice moved or was cued
// elsewhere commits harmlessly.
//
// A long fill (a device faster than real time keeps seconds ahead) is cut into parts decoded at
// once on a DecodePool, each by a decoder of its own seeked to its first frame; vorbisfile's seek
// is sample-exact, so the parts join into exactly the frames one decoder would give.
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

class DecodePool;

class ClipStream {
 public:
  // Half a second ahead of a real device's read head plus the spectrum's history fits with room.
  static constexpr std::int64_t kCapacity = 32768;  // frames, unless the constructor is told more
  static constexpr std::int64_t kHistory = 1024;    // frames the spectrum reads behind the listener
  // Parts of a fill decoded at once are at least this long (a seek costs about a third of it);
  // a long fill has as many parts as there are threads, so its parts are far longer.
  static constexpr std::int64_t kMinPart = 12000;
  static constexpr std::int64_t kMaxParts = 8;

  // `capacity` frames in the ring (at least kCapacity), fills of at most `maxFill` frames.
  explicit ClipStream(std::shared_ptr<const AudioClip> clip, std::int64_t capacity = kCapacity,
                      std::int64_t maxFill = kCapacity);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  struct Plan {
    std::int64_t from = 0;    // first clip frame to decode
    std::int64_t frames = 0;  // how many, wrapping at the end when looping
    bool reset = false;       // the ring restarts at `from` (a seek)
    std::uint32_t generation = 0;
  };
  // At most `maxFrames` frames (and the stream's maxFill) to decode so the ring holds `ahead`
  // frames from clip frame `need` and the `keepBack` frames before it. Asked for capacity()
  // frames, one plan gets there whenever `ahead` fits in a fill.
  Plan plan(std::int64_t need, std::int64_t ahead, std::int64_t keepBack, bool loop,
            std::int64_t maxFrames) const;
  // Decodes the plan's frames into scratch, in parts on `pool` when it is long enough.
  void decode(const Plan& plan, bool loop, DecodePool* pool = nullptr);
  // Appends the decoded frames. `readers` is the lock the ring's readers other than
  // copyChannel() hold (the mixer's): taken only to drop the frames the fill replaces and then to
  // show the new ones, not while they are copied in, so a long fill holds up no reader.
  void commit(const Plan& plan, bool loop, std::mutex* readers = nullptr);
  // Forgets the ring (the loop flag changed, so its wrapped part may be wrong); a fill planned
  // before is dropped at its commit.
  void clear() {
    std::lock_guard lock(ringLock_);
    count_ = 0;
    ++generation_;
  }
  std::mutex& decoding() { return decoding_; }
  std::int64_t capacity() const { return capacity_; }

  // Frames of clip frame `frame` onwards that the ring holds contiguously (up to the clip's end),
  // with *data pointing at the first; 0 when it does not hold that frame.
  std::int64_t readable(std::int64_t frame, bool loop, const float** data) const;
  // Frames the ring holds from clip frame `frame` on (0 when it does not hold that frame).
  std::int64_t bufferedAhead(std::int64_t frame, bool loop) const;
  // Copies channel `channel` of clip frames [from, from + frames) into `out` and returns how many
  // it held in a row from `from` on (the rest of `out` is left alone). Needs no mixer lock: it
  // holds the ring's own, which commit() and clear() take too, so the spectrum's reader on
  // another thread never holds up the frames.
  std::int64_t copyChannel(std::int64_t from, std::int64_t frames, bool loop, int channel,
                           float* out) const;

 private:
  // One vorbisfile reader and where it stands.
  struct Decoder {
    OggStream ogg;
    bool ok = false;
    std::int64_t at = -1;  // clip frame it reads next
  };

  std::int64_t offsetOf(std::int64_t frame, bool loop) const;
  void decodeStretched(const Plan& plan, bool loop);
  Decoder& decoder() { return *decoders_.front(); }
  // Decodes up to `frames` frames from clip frame `from` (wrapping when looping, else stopping at
  // the clip's end) into `out` and returns how many; failedAt is the offset where a failure
  // turned the rest silent, -1 when none did.
  std::int64_t decodeRun(Decoder& d, std::int64_t from, std::int64_t frames, bool loop, float* out,
                         std::int64_t& failedAt) const;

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
  // decoders_[0] reads fills decoded whole and stands where the last fill ended; the others,
  // opened by the first fill in parts, read the other parts.
  std::vector<std::unique_ptr<Decoder>> decoders_;
  bool failed_ = false;  // a part failed: silence from there on, as one decoder would give
  std::int64_t frames_;  // of the clip
  int channels_;
  std::int64_t capacity_;
  std::int64_t maxFill_;
  std::unique_ptr<float[]> ring_;  // capacity_ frames
  std::int64_t head_ = 0;          // ring index of offset 0
  std::int64_t start_ = 0;         // clip frame at offset 0
  std::int64_t count_ = 0;
  std::uint32_t generation_ = 0;
  // Taken by the writers of the ring (commit, clear, under the mixer's lock as well) and by
  // copyChannel; the mixer's readers of the ring hold the mixer's lock instead.
  mutable std::mutex ringLock_;
  std::mutex decoding_;
  std::unique_ptr<float[]> scratch_;      // maxFill_ frames
  std::int64_t decoded_ = 0;              // frames in scratch_
  std::unique_ptr<TimeStretch> stretch_;  // a stretched clip's
  DecoderInput stretchInput_{*this};
  std::int64_t stretchAt_ = -1;  // output frame the stretcher gives next
};

}  // namespace bc::audio_detail
