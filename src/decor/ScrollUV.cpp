/*
 * Finds the mesh renderer at creation, then sets the texture offset from the total elapsed time,
 * so no per-frame steps accumulate.
 */
#include "decor/ScrollUV.h"

void ScrollUV::describe(bc::Fields<ScrollUV>& f) {
  f("scrollSpeed_X", &ScrollUV::scrollSpeed_X)("scrollSpeed_Y", &ScrollUV::scrollSpeed_Y);
}

void ScrollUV::onCreate() {
  renderer_ = object().get<bc::MeshRenderer>();
}

void ScrollUV::onUpdate() {
  if (!renderer_) return;
  const auto t = static_cast<float>(time().sinceStart);
  renderer_->material.textureOffset = {t * scrollSpeed_X, t * scrollSpeed_Y};
}
