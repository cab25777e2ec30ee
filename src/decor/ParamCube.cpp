/*
 * Reads one band's level from AudioVisable's shared static buffer on each update and writes the
 * height to the y scale, keeping x and z.
 */
#include "decor/ParamCube.h"

#include "decor/AudioVisable.h"

void ParamCube::describe(bc::Fields<ParamCube>& f) {
  f("band", &ParamCube::band)("startScale", &ParamCube::startScale)("scaleMultiplier",
                                                                    &ParamCube::scaleMultiplier);
}

void ParamCube::onUpdate() {
  if (band < 0 || band >= static_cast<int>(AudioVisable::_audioBandBuffer.size())) return;
  // Level 0.5, multiplier 10 and start 1 give 0.5 × 10 + 1 = 6.
  verY = AudioVisable::_audioBandBuffer[static_cast<size_t>(band)] * scaleMultiplier + startScale;
  // The comparison is false for a level that is not a number.
  if (verY >= 0) {
    const bc::Vec3 s = object().localScale();
    object().setLocalScale({s.x, verY, s.z});
  }
}
