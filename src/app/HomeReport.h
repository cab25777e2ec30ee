// The home scene's part of the JSON report: the carousel's selection while a home scene is open,
// under "home": {"currentMusicIndex": <stage index>, "currentIsNormal": <normal mode>}. Nothing
// is added in other scenes. Header-only: the carousel (select/) builds on the home page, so only
// the executable, which links both, includes this.
#pragma once

#include <nlohmann/json.hpp>

#include "home/MainPageController.h"
#include "select/ScrollRectHelper.h"

inline void addHomeReport(nlohmann::json& report) {
  const ScrollRectHelper* carousel = ScrollRectHelper::instance;
  if (!MainPageController::instance || !carousel) return;
  report["home"] = {{"currentMusicIndex", carousel->currentMusicIndex},
                    {"currentIsNormal", carousel->currentIsNormal}};
}
