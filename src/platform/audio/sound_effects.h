// SoundEffects: short clips by name ("tick" plays "sfx/tick.wav" from the assets), on the mixer's
// effects bus, through a fixed pool of voices so effects overlap without allocating per play.
//
// A clip is loaded on its first play (or by preload()) and kept for the service's life; a name
// that does not load is logged once and then stays silent. When every voice is busy the one that
// started longest ago is taken over. Main thread only; the Mixer and the Assets must outlive it.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"

namespace bc {

class Assets;
class Log;

class SoundEffects {
 public:
  static constexpr int kVoices = 8;

  SoundEffects(Mixer& mixer, Assets& assets, Log* log);
  ~SoundEffects();
  SoundEffects(const SoundEffects&) = delete;
  SoundEffects& operator=(const SoundEffects&) = delete;

  void preload(std::string_view name);
  // Starts reading and decoding these effects on a thread of its own, so start-up need not wait
  // for them; the first play or preload() of any effect takes them over (waiting for the rest if
  // they are not done yet) and logs what failed, as loading them here would.
  void preloadInBackground(const std::vector<std::string_view>& names);
  // Takes over what preloadInBackground() loaded, waiting for it if need be.
  void finishPreload();
  // Whether the effect's file is among the assets (without loading or logging anything).
  bool exists(std::string_view name) const;
  void play(std::string_view name);
  // Starts the effect when `reference` reaches `referenceSeconds` of its clip (Mixer::playAt).
  void playAt(std::string_view name, Mixer::VoiceId reference, double referenceSeconds);

 private:
  struct Loaded {
    std::string name;
    std::shared_ptr<const AudioClip> clip;
    std::string error;
  };
  std::shared_ptr<const AudioClip> clipFor(std::string_view name);
  static std::string fileOf(std::string_view name) { return "sfx/" + std::string(name) + ".wav"; }
  Mixer::VoiceId takeVoice();

  Mixer& mixer_;
  Assets& assets_;
  Log* log_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;  // null: failed
  std::vector<Mixer::VoiceId> voices_;
  std::vector<std::uint64_t> startedAt_;  // play count when each voice last started
  std::uint64_t plays_ = 0;
  std::future<std::vector<Loaded>> background_;
};

}  // namespace bc
