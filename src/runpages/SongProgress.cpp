/*
 * Each update takes the music from the cached runner and writes its position as a 0 to 1 fill.
 */
#include "runpages/SongProgress.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "runpages/RunnerLink.h"

void SongProgress::describe(bc::Fields<SongProgress>& f) {
  f.required("fill", &SongProgress::fill);
}

void SongProgress::onCreate() {
  if (fill) fill->fillAmount = 0;
}

void SongProgress::onUpdate() {
  if (!run_) run_ = runnerOf(*this);
  RunnerLink* run = run_;
  if (!fill || !run || !run->running()) return;
  const bc::AudioSource* music = run->music();
  const float length = music ? music->clipLength() : 0.0f;
  // Missing music gives length 0 and leaves here, before music is read; 30 s of a 120 s clip fills
  // 0.25.
  if (length <= 0) return;
  fill->fillAmount = std::clamp(static_cast<float>(music->time()) / length, 0.0f, 1.0f);
}
