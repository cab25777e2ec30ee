#include "run/DrawWay.h"

#include <vector>

#include "platform/math/catmull_rom.h"
#include "run/TrackQuery.h"

namespace {

constexpr float kLineWidth = 0.5f;
constexpr int kSamplesPerPoint = 20;

}  // namespace

void DrawWay::NewLine(bool isMat, bc::Color color) {
  if (line) return;
  bc::World* scene = sceneOf(*this);
  if (!scene) return;
  bc::Object& holder = scene->createObject("line", &object());
  auto& renderer = holder.add<bc::LineRenderer>();
  renderer.startWidth = renderer.endWidth = kLineWidth;
  renderer.startColor = renderer.endColor = color;
  // The line material takes the colour from the renderer and draws unlit; the plain one is the
  // flat, see-through colour text is drawn with.
  renderer.material.color = bc::Color(1);
  renderer.material.lit = false;
  renderer.material.transparent = !isMat;
  renderer.repeatPerSegment = true;
  line = &renderer;
}

void DrawWay::OnDrawLine(std::span<const bc::Vec3> pos, bc::Color clor, bool isNeedMat) {
  NewLine(isNeedMat, clor);
  if (!line) return;
  std::vector<bc::Vec3> curve;
  bc::sampleCatmullRom(pos, static_cast<int>(pos.size()) * kSamplesPerPoint + 1, curve);
  if (curve.empty()) return;
  line->positions = std::move(curve);
}

void DrawWay::HindLine() {
  if (line) line->setPositionCount(0);
}

void DrawWay::DestoryLine() {
  if (!line) return;
  line->object().destroy();
  line = nullptr;
}
