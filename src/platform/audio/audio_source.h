// AudioSource: a scene component that plays a clip on the mixer.
//
// clip, clipLength(), play() from the cued position, stop() (rewinds to 0), time() / setTime()
// in seconds (set before play to cue), isPlaying(), and the 512-bin spectrum of channel 0 of what
// it is playing (Blackman window). Its mixer voice is made on first use and destroyed with the
// component; `clip`, `loop` and `volume` may be set directly (scene fields, game code): the voice
// picks them up at the next call or frame, and a new clip stops the source and cues it at 0, as
// setClip() does. A negative cue is a lead-in: play() then counts time() up from the cue in
// silence, by the frame time, and the clip itself starts when time() reaches 0 (isPlaying() holds
// meanwhile). Without a mixer (tests) it keeps its position by the frame time, silently.
#pragma once

#include <memory>
#include <span>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/behaviour/behaviour.h"

namespace bc {

class Mixer;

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
  // The same and digest(out), computed with it (see Mixer::spectrum).
  void spectrum(std::span<float, 512> out, Mixer::DigestFn digest, Mixer::Digest& summary);
  // Someone will read spectrum() every frame (a visualiser): its music is decoded before it starts.
  void watchSpectrum();
  void setClip(std::shared_ptr<const AudioClip> c);
  // The mixer voice playing this source (0 before its first use or without a mixer), so effects
  // can start in step with it (Mixer::playAt).
  uint32_t voice() const { return voice_; }

  void onCreate() override;
  void onUpdate() override;

 private:
  Mixer* mixer_ = nullptr;  // kept so the destructor need not reach a World being torn down
  uint32_t voice_ = 0;
  std::shared_ptr<const AudioClip> voiceClip_;  // what the voice (or the stand-in) holds
  float sentVolume_ = -1;
  bool spectrumWatched_ = false;
  bool sentLoop_ = false;
  // Lead-in before the clip: seconds still to wait, counted while leadRunning_, from the frame
  // after play().
  double leadIn_ = 0;
  bool leadRunning_ = false;
  uint64_t leadFrame_ = 0;
  // Mixer-less stand-in for the voice.
  double position_ = 0;
  bool playing_ = false;
  uint64_t playFrame_ = 0;

  uint32_t ensureVoice();
  void clearLeadIn() {
    leadIn_ = 0;
    leadRunning_ = false;
  }
  // Starts the clip itself from `position` seconds.
  void startClip(double position);
  bool clipChanged() const { return clip != voiceClip_; }
};

}  // namespace bc
