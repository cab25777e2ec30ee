/*
 * Ties the sound controls to the preference store and the mixer. Buttons, sliders and the mute
 * switch all write a preference and then call show, which reads everything back, redraws the panel
 * and applies the result to the mixer. Since show always starts from the store, the labels,
 * sliders and sound cannot drift apart, and a new control needs only to write its key and call it.
 */
#include "daily/SoundSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/SavedData.h"
#include "core/Sounds.h"
#include "platform/prefs/prefs.h"

namespace {

int storedVolume(const bc::Prefs& prefs, const char* key) {
  // A missing key reads as full volume, and a stored number outside the range is pulled to the
  // nearer end before it is shown or stepped from.
  return std::clamp(prefs.getInt(key, kFullVolume), 0, kFullVolume);
}

void showVolume(bc::Slider* slider, bc::Text* text, int value) {
  if (slider) {
    slider->minValue = 0;
    slider->maxValue = kFullVolume;
    slider->value = static_cast<float>(value);
  }
  if (text) text->text = std::to_string(value);
}

}  // namespace

void SoundSettings::describe(bc::Fields<SoundSettings>& f) {
  f.required("MusicSlider", &SoundSettings::MusicSlider);
  f.required("MusicText", &SoundSettings::MusicText);
  f.required("EffectsSlider", &SoundSettings::EffectsSlider);
  f.required("EffectsText", &SoundSettings::EffectsText);
  f.required("MuteText", &SoundSettings::MuteText);
  f.method("musicUpHandler", &SoundSettings::musicUpHandler);
  f.method("musicDownHandler", &SoundSettings::musicDownHandler);
  f.method("effectsUpHandler", &SoundSettings::effectsUpHandler);
  f.method("effectsDownHandler", &SoundSettings::effectsDownHandler);
  f.method("muteHandler", &SoundSettings::muteHandler);
  f.method("musicSliderHandler", &SoundSettings::musicSliderHandler);
  f.method("effectsSliderHandler", &SoundSettings::effectsSliderHandler);
}

void SoundSettings::onCreate() {
  show();
}

void SoundSettings::musicUpHandler() {
  step(prefkey::MusicVolume, kStep);
}
void SoundSettings::musicDownHandler() {
  step(prefkey::MusicVolume, -kStep);
}
void SoundSettings::effectsUpHandler() {
  step(prefkey::EffectsVolume, kStep);
}
void SoundSettings::effectsDownHandler() {
  step(prefkey::EffectsVolume, -kStep);
}

void SoundSettings::muteHandler() {
  bc::Prefs& prefs = *services().prefs;
  // Any nonzero value counts as muted, so a press writes 0 for it; a missing key counts as not
  // muted and becomes 1. The volumes are left untouched and come back on unmuting.
  prefs.setInt(prefkey::SoundMute, prefs.getInt(prefkey::SoundMute, 0) != 0 ? 0 : 1);
  show();
}

void SoundSettings::musicSliderHandler() {
  setFromSlider(prefkey::MusicVolume, MusicSlider);
}
void SoundSettings::effectsSliderHandler() {
  setFromSlider(prefkey::EffectsVolume, EffectsSlider);
}

void SoundSettings::setFromSlider(const char* key, const bc::Slider* slider) {
  if (!slider) return;
  // Rounds to the nearest whole step, so 37.6 is stored as 38 and 37.4 as 37.
  const int value = std::clamp(static_cast<int>(std::lround(slider->value)), 0, kFullVolume);
  bc::Prefs& prefs = *services().prefs;
  // A drag reports every frame; the store is written only when the whole value changes.
  if (prefs.getInt(key, kFullVolume) != value) prefs.setInt(key, value);
  // Runs even when nothing was written, which sets the slider back from a position such as 38.2 to
  // the stored 38.
  show();
}

void SoundSettings::step(const char* key, int delta) {
  bc::Prefs& prefs = *services().prefs;
  // Clamps after the step as well: 95 up by 10 gives 100, and the next step down gives 90, not 95.
  prefs.setInt(key, std::clamp(storedVolume(prefs, key) + delta, 0, kFullVolume));
  show();
}

void SoundSettings::show() {
  const bc::Prefs& prefs = *services().prefs;
  showVolume(MusicSlider, MusicText, storedVolume(prefs, prefkey::MusicVolume));
  showVolume(EffectsSlider, EffectsText, storedVolume(prefs, prefkey::EffectsVolume));
  if (MuteText) MuteText->text = prefs.getInt(prefkey::SoundMute, 0) != 0 ? "静音：开" : "静音：关";
  // Applied on every refresh, including the one at creation, so the stored settings reach the
  // mixer without a change being made first.
  if (services().mixer) applySoundPrefs(prefs, *services().mixer);
}
