#include "core/Sounds.h"

#include <algorithm>

#include "core/SavedData.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_effects.h"
#include "platform/object/services.h"
#include "platform/prefs/prefs.h"

void playSound(const bc::Services& services, std::string_view name) {
  if (services.effects) services.effects->play(name);
}

float volumeGain(int sliderValue) {
  const float v = static_cast<float>(std::clamp(sliderValue, 0, kFullVolume)) / kFullVolume;
  return v * v;
}

void applySoundPrefs(const bc::Prefs& prefs, bc::Mixer& mixer) {
  mixer.setBusVolume(bc::Mixer::Bus::Music,
                     volumeGain(prefs.getInt(prefkey::MusicVolume, kFullVolume)));
  mixer.setBusVolume(bc::Mixer::Bus::Effects,
                     volumeGain(prefs.getInt(prefkey::EffectsVolume, kFullVolume)));
  mixer.setMuted(prefs.getInt(prefkey::SoundMute, 0) != 0);
}
