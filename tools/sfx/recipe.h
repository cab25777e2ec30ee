// Effect recipes: the game's short sound effects, written as a few tones each and synthesised at
// build time (tools/sfx/README.md has the format).
//
// Parsing is pure; every error is a RecipeError whose message starts with "<file>:<line>: ".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bc::sfx {

class RecipeError : public std::runtime_error {
 public:
  RecipeError(const std::string& file, int line, const std::string& reason);
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Tone {
  Wave wave = Wave::Sine;
  double start = 0;       // seconds
  double length = 0.1;    // seconds, > 0
  double pitch = 440;     // Hz at the start (ignored by noise)
  double pitchEnd = 440;  // Hz at the end: an exponential glide
  double volume = 1;      // 0..1
  double attack = 0.002;  // seconds of linear rise
  double decay = 0;       // exponential decay time constant in seconds; 0: held to the end
  double lowpass = 0;     // one-pole low-pass corner in Hz; 0: off
  double highpass = 0;    // one-pole high-pass corner in Hz; 0: off
  double pan = 0;         // -1 left .. 1 right
};

struct Recipe {
  double peakDb = -6;  // the rendered peak is normalised to this level
  double tail = 0.01;  // seconds of silence after the last tone
  std::vector<Tone> tones;

  double seconds() const;  // end of the last tone plus the tail
};

// Frequency of a note name ("A4" = 440 Hz, "C#5", "Bb3") or of a number of Hz; -1 when neither.
double pitchOf(std::string_view word);

Recipe parseRecipe(std::string_view text, const std::string& fileName);
// Shifts every tone's pitch (and glide) by a number of equal-tempered semitones.
void transpose(Recipe& recipe, int semitones);
Recipe parseRecipeFile(const std::string& path);

}  // namespace bc::sfx
