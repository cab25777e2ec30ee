// The settings page's sound panel: music and effects volumes (0..100, set by dragging a slider or
// in steps of 10 by its two buttons, with a label each) and a mute switch. Every change is stored
// at once ("MusicVolume", "EffectsVolume", "SoundMute") and applied to the mixer, so the player
// hears it while choosing.
#pragma once

#include <string_view>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class SoundSettings : public bc::Behaviour {
 public:
  bc::Slider* MusicSlider = nullptr;
  bc::Text* MusicText = nullptr;
  bc::Slider* EffectsSlider = nullptr;
  bc::Text* EffectsText = nullptr;
  bc::Text* MuteText = nullptr;  // "静音：开" / "静音：关"

  static constexpr int kStep = 10;

  static void describe(bc::Fields<SoundSettings>& f);

  void onCreate() override;

  void musicUpHandler();
  void musicDownHandler();
  void effectsUpHandler();
  void effectsDownHandler();
  void muteHandler();
  // The sliders' onValueChanged: the value the slider was dragged to, in whole steps of 1.
  void musicSliderHandler();
  void effectsSliderHandler();

 private:
  void step(const char* key, int delta);
  void setFromSlider(const char* key, const bc::Slider* slider);
  void show();
};
