// The stage scene's user interface on the 1080 x 1920 portrait canvas: the run's buttons and star
// counter, the tutorial hand, the start page, the result page in its fail and success forms with
// their buttons and awards, and the confirm dialog. One tree, "Canvas", that carries the page
// controller (ShowPageManager), the restart / home buttons' ButtonController and, on its last
// child, the confirm dialog (HintManager).
#pragma once

#include "stagebuilder/description.h"
#include "stagebuilder/scene_json.h"

namespace stagebuilder {

// Paths other parts of the scene refer to.
inline constexpr const char* kCanvasPath = "/Canvas";
inline constexpr const char* kLightButtonPath = "/Canvas/RunUI/LightButton";
inline constexpr const char* kStartButtonPath = "/Canvas/StartPage/StartButton";
inline constexpr const char* kContinueButtonPath = "/Canvas/GameResult/FailButtons/ContinueButton";

// Pictures the pages use (asset names; assets/icons holds the drawings).
inline constexpr const char* kStarIcon = "icons/star.svg";
inline constexpr const char* kEnergyIcon = "icons/energy.svg";
inline constexpr const char* kDiamondIcon = "icons/diamond.svg";
inline constexpr const char* kHeartIcon = "icons/heart.svg";
inline constexpr const char* kHomeIcon = "icons/home.svg";

// `guideLinePath`: the guide line object the pages show or hide; `beatSeconds`: the stage's beat,
// which the pause page counts in on.
scene::Json runPagesCanvas(const StageDescription& stage, const std::string& guideLinePath,
                           double beatSeconds);

}  // namespace stagebuilder
