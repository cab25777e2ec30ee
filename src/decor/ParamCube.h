// ParamCube: a bar that stretches vertically with one band of the spectrum analyser.
//
// Height = level × scaleMultiplier + startScale. A height below 0, or not a number (a band that
// has heard nothing yet), leaves the bar's scale as it is; so does a band outside 0 to 7.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class ParamCube : public bc::Behaviour {
 public:
  int band = 0;  // 0 to 7
  float startScale = 0;
  float scaleMultiplier = 0;

  static void describe(bc::Fields<ParamCube>& f);
  void onUpdate() override;

 private:
  float verY = 0;
};
