// Renders an effect recipe: each tone is an oscillator (or white noise) with a linear attack, an
// exponential decay, a 3 ms fade at its end and optional one-pole filters, summed and normalised
// so the loudest sample sits at the recipe's peak level. Deterministic: the same recipe gives the
// same samples on every machine (the noise is a fixed-seed generator).
#pragma once

#include "music/synth.h"
#include "sfx/recipe.h"

namespace bc::sfx {

music::StereoAudio render(const Recipe& recipe, int sampleRate = 48000);

}  // namespace bc::sfx
