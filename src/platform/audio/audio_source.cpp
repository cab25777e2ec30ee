#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/log/log.h"

namespace bc {

AudioSource::~AudioSource() {
  if (mixer_ && voice_ != Mixer::kNoVoice) mixer_->destroyVoice(voice_);
}

uint32_t AudioSource::ensureVoice() {
  if (!mixer_) mixer_ = services().mixer;
  if (!mixer_) {
    // Stand-in: a new clip stops and cues at 0, like a voice would.
    if (clipChanged()) {
      voiceClip_ = clip;
      position_ = 0;
      playing_ = false;
      clearLeadIn();
    }
    return Mixer::kNoVoice;
  }
  if (voice_ == Mixer::kNoVoice) {
    voice_ = mixer_->createVoice();
    if (voice_ == Mixer::kNoVoice) return voice_;
    sentVolume_ = -1;
  }
  if (clipChanged()) {
    mixer_->setClip(voice_, clip);
    voiceClip_ = clip;
    clearLeadIn();
    if (spectrumWatched_) mixer_->watchSpectrum(voice_);
  }
  if (volume != sentVolume_) {
    mixer_->setVolume(voice_, volume);
    sentVolume_ = volume;
  }
  if (loop != sentLoop_) {
    mixer_->setLoop(voice_, loop);
    sentLoop_ = loop;
  }
  return voice_;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
  clip = std::move(c);
  ensureVoice();
}

void AudioSource::play() {
  if (leadIn_ > 0) {
    ensureVoice();
    if (!leadRunning_) leadFrame_ = host().time().frame;
    leadRunning_ = leadIn_ > 0;  // a new clip has just cleared it
    return;
  }
  if (const auto v = ensureVoice()) {
    mixer_->play(v);
    return;
  }
  if (mixer_ || !clip) return;
  if (position_ >= clipLength()) position_ = 0;  // a source that ran out starts again
  if (!playing_) playFrame_ = host().time().frame;
  playing_ = true;
}

void AudioSource::stop() {
  clearLeadIn();
  if (const auto v = ensureVoice()) return mixer_->stop(v);
  position_ = 0;
  playing_ = false;
}

void AudioSource::pause() {
  leadRunning_ = false;
  if (const auto v = ensureVoice()) return mixer_->pause(v);
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (clipChanged()) return false;  // the next call stops the voice for its new clip
  if (leadRunning_) return true;
  if (mixer_) return mixer_->isPlaying(voice_);
  return playing_;
}

double AudioSource::time() const {
  if (clipChanged()) return 0;
  if (leadIn_ > 0) return -leadIn_;
  if (mixer_) return mixer_->position(voice_);
  return position_;
}

void AudioSource::setTime(double seconds) {
  if (std::isnan(seconds)) {
    if (Log* log = services().log)
      log->error("AudioSource " + object().path() + ": cue is not a number; cued at 0 s");
    seconds = 0;
  }
  clearLeadIn();
  if (seconds < 0) {
    // Silence first; a finite wait only (an endless one would never start the music).
    leadIn_ = std::min(-seconds, 3600.0);
    seconds = 0;
  }
  if (const auto v = ensureVoice()) {
    mixer_->setPosition(v, seconds);
    return;
  }
  if (mixer_) return;
  position_ = seconds >= 0 ? std::min(seconds, static_cast<double>(clipLength())) : 0.0;
}

void AudioSource::startClip(double position) {
  if (const auto v = ensureVoice()) {
    mixer_->setPosition(v, position);
    mixer_->play(v);
    return;
  }
  if (mixer_ || !clip) return;
  position_ = std::min(position, static_cast<double>(clipLength()));
  // The lead-in has counted this frame already: the clip runs on from the next one.
  playFrame_ = host().time().frame;
  playing_ = true;
}

void AudioSource::spectrum(std::span<float, 512> out) {
  if (!clipChanged() && mixer_ && voice_ != Mixer::kNoVoice) return mixer_->spectrum(voice_, out);
  std::fill(out.begin(), out.end(), 0.0f);
}

void AudioSource::spectrum(std::span<float, 512> out, Mixer::DigestFn digest,
                           Mixer::Digest& summary) {
  if (!clipChanged() && mixer_ && voice_ != Mixer::kNoVoice)
    return mixer_->spectrum(voice_, out, digest, summary);
  std::fill(out.begin(), out.end(), 0.0f);
  summary = digest(out);
}

void AudioSource::watchSpectrum() {
  if (spectrumWatched_) return;
  spectrumWatched_ = true;
  if (mixer_ && voice_ != Mixer::kNoVoice && !clipChanged()) mixer_->watchSpectrum(voice_);
}

void AudioSource::onCreate() {
  if (playOnAwake) play();
}

void AudioSource::onUpdate() {
  if (leadRunning_ && host().time().frame > leadFrame_) {
    leadIn_ -= host().time().dt;
    if (leadIn_ <= 0) {
      const double into = -leadIn_;
      clearLeadIn();
      startClip(into);
    }
    return;
  }
  if (mixer_) {
    // Fields changed directly since the last call reach the voice here.
    if (voice_ != Mixer::kNoVoice && (clipChanged() || volume != sentVolume_ || loop != sentLoop_))
      ensureVoice();
    return;
  }
  if (services().mixer) return;  // no voice made yet, so nothing plays
  if (clipChanged()) ensureVoice();
  // A source started during this frame has heard nothing yet, as with a device that is pumped
  // at the start of the next frame.
  if (!playing_ || host().time().frame <= playFrame_) return;
  position_ += host().time().dt;
  const double length = clipLength();
  if (position_ < length) return;
  if (loop && length > 0) {
    position_ = std::fmod(position_, length);
  } else {
    position_ = length;
    playing_ = false;
  }
}

}  // namespace bc
