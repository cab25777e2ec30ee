// AudioSource: a scene component that plays a clip on the mixer.
//
// clip, clipLength(), play() from the cued position, stop() (rewinds to 0), time() / setTime()
// in seconds (set before play to cue; a negative cue is clamped to 0 and noted in the log),
// isPlaying(), and the 512-bin spectrum of channel 0 of what it is playing (Blackman window).
// Without a mixer (tests) it keeps its position by the frame time, silently.
#pragma once

#include <memory>
#include <span>

#include "platform/audio/audio_clip.h"
#include "platform/behaviour/behaviour.h"

namespace bc {

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<const AudioClip> clip;
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1;

  ~AudioSource() override;
  void play();
  void stop();
  void pause();
  bool isPlaying() const;
  float clipLength() const { return clip ? clip->length() : 0.0f; }
  double time() const;
  void setTime(double seconds);
  void spectrum(std::span<float, 512> out);
  void setClip(std::shared_ptr<const AudioClip> c);

  void onCreate() override;

 private:
  uint32_t voice_ = 0;
  uint32_t ensureVoice();
};

}  // namespace bc
