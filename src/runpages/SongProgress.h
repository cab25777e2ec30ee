// The HUD's thin song-progress line: while the run goes, its fill shows how far the music of the
// scene's run has played (its position over the clip's length; a run from a checkpoint starts
// part-way). When the run ends the line stays where it stood.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class RunnerLink;

class SongProgress : public bc::Behaviour {
 public:
  bc::UiImage* fill = nullptr;  // scene-set: an Image with a horizontal fill

  static void describe(bc::Fields<SongProgress>& f);

  void onCreate() override;
  void onUpdate() override;

 private:
  RunnerLink* run_ = nullptr;  // found once: the runner lives as long as its scene
};
