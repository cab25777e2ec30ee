/*
 * Plays short clips by name on a small pool of mixer voices, with a cache from name to clip. A
 * play gets its clip from clipFor(), a voice from takeVoice(), and hands both to the mixer. Clips
 * decoded in the background stay in the future until finishPreload() moves them into the cache, so
 * the cache itself needs no lock. A failed load is cached as null, which stops later plays from
 * trying again.
 */
#include "platform/audio/sound_effects.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/task/background.h"

namespace bc {

SoundEffects::SoundEffects(Mixer& mixer, Assets& assets, Log* log)
    : mixer_(mixer), assets_(assets), log_(log) {
  for (int i = 0; i < kVoices; ++i) {
    const Mixer::VoiceId id = mixer_.createVoice();
    // A mixer out of voices leaves a smaller pool, perhaps an empty one, which playAt() checks
    // for.
    if (id == Mixer::kNoVoice) break;
    mixer_.setBus(id, Mixer::Bus::Effects);
    voices_.push_back(id);
    startedAt_.push_back(0);
  }
}

SoundEffects::~SoundEffects() {
  if (background_.valid()) background_.wait();
  for (const Mixer::VoiceId id : voices_) mixer_.destroyVoice(id);
}

void SoundEffects::preloadInBackground(const std::vector<std::string_view>& names) {
  // An earlier batch is taken over first, as assigning background_ below would drop its results.
  finishPreload();
  // Names resolve here, on the main thread; the thread only reads files and decodes them.
  std::vector<std::pair<Loaded, std::optional<std::filesystem::path>>> work;
  for (const std::string_view name : names) {
    if (clips_.count(name)) continue;
    work.push_back({{std::string(name), nullptr, {}}, assets_.resolve(fileOf(name))});
  }
  background_ = startInBackground([work = std::move(work)]() mutable {
    std::vector<Loaded> done;
    for (auto& [loaded, path] : work) {
      std::string why;
      if (!path)
        loaded.error = "asset '" + fileOf(loaded.name) + "' not found";
      else if (!(loaded.clip = AudioClip::load(*path, why)))
        loaded.error = "asset '" + fileOf(loaded.name) + "': " + why;
      done.push_back(std::move(loaded));
    }
    return done;
  });
}

void SoundEffects::finishPreload() {
  // get() leaves the future invalid, so later calls return here at once.
  if (!background_.valid()) return;
  for (Loaded& l : background_.get()) {
    if (!l.clip && log_) log_->error("sound effect '" + l.name + "': " + l.error);
    // emplace keeps an existing entry, so for a name listed twice the first result stays.
    clips_.emplace(std::move(l.name), std::move(l.clip));
  }
}

std::shared_ptr<const AudioClip> SoundEffects::clipFor(std::string_view name) {
  finishPreload();
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::string error;
  auto clip = assets_.get<AudioClip>(fileOf(name), error);
  if (!clip && log_) log_->error("sound effect '" + std::string(name) + "': " + error);
  clips_.emplace(std::string(name), clip);
  return clip;
}

// The first idle voice wins; otherwise the lowest start count does, so counts 9, 4 and 7 give the
// second voice. The pool must not be empty.
Mixer::VoiceId SoundEffects::takeVoice() {
  std::size_t pick = 0;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (!mixer_.isPlaying(voices_[i])) {
      pick = i;
      break;
    }
    if (startedAt_[i] < startedAt_[pick]) pick = i;
  }
  startedAt_[pick] = ++plays_;
  return voices_[pick];
}

bool SoundEffects::exists(std::string_view name) const {
  // A cached failure answers false even if the file is there.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second != nullptr;
  return assets_.resolve(fileOf(name)).has_value();
}

void SoundEffects::preload(std::string_view name) {
  clipFor(name);
}

void SoundEffects::play(std::string_view name) {
  playAt(name, Mixer::kNoVoice, 0);
}

void SoundEffects::playAt(std::string_view name, Mixer::VoiceId reference,
                          double referenceSeconds) {
  auto clip = clipFor(name);
  if (!clip || voices_.empty()) return;
  const Mixer::VoiceId id = takeVoice();
  if (mixer_.clip(id) != clip) mixer_.setClip(id, std::move(clip));
  mixer_.playAt(id, reference, referenceSeconds);
}

}  // namespace bc
