// The game's sound effects and the audio preferences.
//
// Effects are recipes in assets/sfx/<name>.sfx, synthesised at build time into generated/sfx/.
// Audio preferences (keys in core/SavedData.h, ints): "MusicVolume" and "EffectsVolume" 0..100
// (default 100), "SoundMute" 0/1 (default 0). A slider value v plays at gain (v / 100)^2, which
// sounds roughly even across the slider; stored values outside the range are held to it.
#pragma once

#include <string_view>

namespace bc {
class Mixer;
class Prefs;
struct Services;
}  // namespace bc

namespace sound {
inline constexpr std::string_view Tick = "tick";          // a turn
inline constexpr std::string_view Star = "star";          // a star collected
inline constexpr std::string_view Click = "click";        // any button
inline constexpr std::string_view Dialog = "dialog";      // a dialog opens
inline constexpr std::string_view Purchase = "purchase";  // diamonds spent in the shop
inline constexpr std::string_view Award = "award";        // a wallet award paid
inline constexpr std::string_view Fail = "fail";          // the fail page
inline constexpr std::string_view Success = "success";    // the success page

inline constexpr std::string_view All[] = {Tick,     Star,  Click, Dialog,
                                           Purchase, Award, Fail,  Success};
}  // namespace sound

inline constexpr int kFullVolume = 100;

// Plays an effect when the services have an effect player (tests may run without one).
void playSound(const bc::Services& services, std::string_view name);
// Plays the scene's own version of an effect ("success_Stage3": in that stage's key) when the
// build made one, else the plain effect.
void playSceneSound(const bc::Services& services, std::string_view name);
// Gain of a stored slider value (0..100, held to the range).
float volumeGain(int sliderValue);
// Reads the three audio preferences and applies them to the mixer's buses and mute.
void applySoundPrefs(const bc::Prefs& prefs, bc::Mixer& mixer);
