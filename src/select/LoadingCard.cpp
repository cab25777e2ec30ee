/*
 * Fills the card once at creation from the static next-stage values, then cycles the tips frame by
 * frame. The statics outlive the component, which is how the tip position carries over between
 * loads.
 */
#include "select/LoadingCard.h"

#include <algorithm>

#include "platform/object/object.h"

void LoadingCard::describe(bc::Fields<LoadingCard>& f) {
  f("card", &LoadingCard::card)("cover", &LoadingCard::cover)("title", &LoadingCard::title)(
      "tip", &LoadingCard::tip)("tips", &LoadingCard::tips)("tipSeconds", &LoadingCard::tipSeconds);
}

void LoadingCard::onCreate() {
  const bool known = !nextStageTitle.empty();
  if (card) card->setActive(known);
  if (known && title) title->text = nextStageTitle;
  if (known && cover && nextStageCover) cover->sprite = nextStageCover;
  // At least 0.5 s, so fade-in and fade-out do not overlap and a tip can reach full alpha.
  tipSeconds = std::max(tipSeconds, 2 * kFadeSeconds);
  if (tip) {
    tipColor_ = tip->color;
    if (tips.empty()) tip->object().setActive(false);
  }
  if (tips.empty()) return;
  shown_ = nextTip % tips.size();
  nextTip = shown_ + 1;
  if (tip) tip->text = tips[shown_];
}

void LoadingCard::onUpdate() {
  if (!tip || tips.empty()) return;
  age_ += deltaTime();
  if (age_ >= tipSeconds) {
    age_ -= tipSeconds;
    shown_ = (shown_ + 1) % tips.size();
    tip->text = tips[shown_];
  }
  // The nearer end of the tip's time sets alpha: with 2.5 s per tip, age 0.125 gives 0.5, age 1.25
  // gives 1 and age 2.4 gives 0.4.
  const float alpha = std::clamp(std::min(age_, tipSeconds - age_) / kFadeSeconds, 0.0f, 1.0f);
  tip->color = tipColor_;
  tip->color.a = tipColor_.a * alpha;
}
