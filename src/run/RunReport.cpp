#include "run/RunReport.h"

#include "run/MainLine.h"

void addRunReport(nlohmann::json& report) {
  const MainLine* runner = MainLine::instance;
  if (!runner) return;
  report["music_position"] = runner->musicPosition();
  report["clip_length"] = runner->StartAudio ? runner->StartAudio->clipLength() : 0.0f;
  report["stars_in_scene"] = runner->starsInScene();
}
