// TimeStretch: plays a stream of frames slower (or faster) with its pitch kept, for practice at
// 50 or 75 % (librubberband, real-time engine, so it streams like the decoder it sits behind).
//
// Output frame k corresponds to input frame k * speed: after a seek to output frame k the input
// is read from frame k * speed, with the stretcher's preferred pad of preceding input (silence
// before the start) fed first and its start delay trimmed from the output, so beats stay where
// the music clock says they are. Past the input's end the output is silence.
//
// Not thread-safe; the owner serialises seek() and read() (ClipStream does, under its decoding
// lock). Nothing is allocated after construction except inside the library's reset.
//
// librubberband is opened when the first stretcher is made (desktop; the web links it): without
// it, available() says why and a stretcher plays silence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RubberBandState_;

namespace bc {

class TimeStretch {
 public:
  // What the stretcher reads: interleaved frames at the mixer's rate.
  class Input {
   public:
    virtual ~Input() = default;
    // Exact seek to an input frame; false when the input cannot go there.
    virtual bool seek(std::int64_t frame) = 0;
    // Up to `frames` frames into out; 0 at the end, < 0 on an error.
    virtual long read(float* out, long frames) = 0;
  };

  // Whether stretchers can be made (the library opens); false with the reason.
  static bool available(std::string& why);

  // speed in (0, 1]: 0.5 plays at half speed, twice as long.
  TimeStretch(int channels, double speed);
  ~TimeStretch();
  TimeStretch(const TimeStretch&) = delete;
  TimeStretch& operator=(const TimeStretch&) = delete;

  double speed() const { return speed_; }
  // The next read() starts at output frame `frame`.
  void seek(Input& input, std::int64_t frame);
  // `frames` output frames into out (interleaved); silence where the input has ended.
  void read(Input& input, float* out, long frames);

 private:
  void feed(Input& input, long frames, bool silent);

  struct Deleter {
    void operator()(RubberBandState_* state) const;
  };
  std::unique_ptr<RubberBandState_, Deleter> stretcher_;  // null when the library is missing
  int channels_;
  double speed_;
  std::int64_t discard_ = 0;  // output frames still to trim after a seek
  bool inputEnded_ = false;
  std::vector<float> interleaved_;
  std::vector<std::vector<float>> planes_;
  std::vector<float*> planePointers_;
};

}  // namespace bc
