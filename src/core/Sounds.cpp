/*
 * Plays effects through the optional effect player and turns the stored audio settings into mixer
 * levels. Without a player, both play functions do nothing.
 */
#include "core/Sounds.h"

#include <algorithm>
#include <string>

#include "core/SavedData.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_effects.h"
#include "platform/object/services.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"  // Required for: the scene manager's World handles

void playSound(const bc::Services& services, std::string_view name) {
  if (services.effects) services.effects->play(name);
}

void playSceneSound(const bc::Services& services, std::string_view name) {
  if (!services.effects) return;
  if (services.scenes) {
    const std::string keyed = std::string(name) + "_" + services.scenes->activeName();
    if (services.effects->exists(keyed)) {
      services.effects->play(keyed);
      return;
    }
  }
  // Reached without a scene manager, or when the active scene has no version of its own.
  services.effects->play(name);
}

float volumeGain(int sliderValue) {
  // The cast comes before the division, which would otherwise drop the fraction: 50 gives 0.5 and
  // a gain of 0.25, while 150 is held to 100 and gives 1.
  const float v = static_cast<float>(std::clamp(sliderValue, 0, kFullVolume)) / kFullVolume;
  return v * v;
}

void applySoundPrefs(const bc::Prefs& prefs, bc::Mixer& mixer) {
  mixer.setBusVolume(bc::Mixer::Bus::Music,
                     volumeGain(prefs.getInt(prefkey::MusicVolume, kFullVolume)));
  mixer.setBusVolume(bc::Mixer::Bus::Effects,
                     volumeGain(prefs.getInt(prefkey::EffectsVolume, kFullVolume)));
  // Mute is separate from the bus volumes, which are set above even while muted.
  mixer.setMuted(prefs.getInt(prefkey::SoundMute, 0) != 0);
}
