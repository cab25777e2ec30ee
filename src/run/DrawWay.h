// DrawWay: draws a smooth line through given points on a child object named "line".
//
// The curve is the Catmull-Rom path of the tween service through the points, sampled at
// 20 points per input point plus one. The first call fixes the line's colour and material; later
// calls only replace its points.
#pragma once

#include <span>

#include "platform/behaviour/behaviour.h"
#include "platform/render/render_components.h"
#include "platform/scene/fields.h"

class DrawWay : public bc::Behaviour {
 public:
  static void describe(bc::Fields<DrawWay>& f) {
    f.method("HindLine", &DrawWay::HindLine);
    f.method("DestoryLine", &DrawWay::DestoryLine);
  }

  // isMat: the textured line material (repeated per segment); otherwise a plain colour material.
  void NewLine(bool isMat, bc::Color color);
  void OnDrawLine(std::span<const bc::Vec3> pos, bc::Color clor, bool isNeedMat);
  // Hides the line (no points) but keeps it.
  void HindLine();
  void DestoryLine();

  bc::LineRenderer* lineRenderer() const { return line; }

 private:
  bc::LineRenderer* line = nullptr;
};
