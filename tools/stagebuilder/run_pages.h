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
inline constexpr const char* kLightButtonPath = "/Canvas/RunUI/LightButton/Icon";
inline constexpr const char* kStartButtonPath = "/Canvas/StartPage/StartButton";
inline constexpr const char* kContinueButtonPath = "/Canvas/GameResult/FailButtons/ContinueButton";

// Pictures the pages use (asset names; assets/icons holds the drawings).
inline constexpr const char* kStarIcon = "icons/star.svg";
inline constexpr const char* kEnergyIcon = "icons/energy.svg";
inline constexpr const char* kDiamondIcon = "icons/diamond.svg";
inline constexpr const char* kHeartIcon = "icons/heart.svg";
inline constexpr const char* kHomeIcon = "icons/home.svg";
inline constexpr const char* kStarOffIcon = "icons/star_off.svg";
inline constexpr const char* kGuideIcon = "icons/guide.svg";
inline constexpr const char* kGuideOnIcon = "icons/guide_on.svg";
inline constexpr const char* kHeadlightIcon = "icons/headlight.svg";
inline constexpr const char* kHeadlightOnIcon = "icons/headlight_on.svg";
inline constexpr const char* kHeartAddIcon = "icons/heart_add.svg";
inline constexpr const char* kHandIcon = "icons/hand.svg";
inline constexpr const char* kPlayIcon = "icons/play.svg";
inline constexpr const char* kRetryIcon = "icons/retry.svg";
inline constexpr const char* kBurstIcon = "icons/burst.svg";
// Shapes tinted by the pages: a pill, a disc, a wide plate, rounded panels (the dialog, the start
// card, the result page, the button tray), each drawn at the aspect it is shown at.
inline constexpr const char* kPillShape = "icons/pill.svg";
inline constexpr const char* kRoundShape = "icons/round.svg";
inline constexpr const char* kPlateShape = "icons/plate.svg";
inline constexpr const char* kDialogShape = "icons/dialog.svg";
inline constexpr const char* kCardShape = "icons/start_card.svg";
inline constexpr const char* kPageShape = "icons/page.svg";
inline constexpr const char* kTrayShape = "icons/tray.svg";

// The start page's cover: the stage's picture in the home scene's carousel.
std::string coverPicture(const StageDescription& stage);

// `guideLinePath`: the guide line object the pages show or hide; `beatSeconds`: the stage's beat,
// which the pause page counts in on.
scene::Json runPagesCanvas(const StageDescription& stage, const std::string& guideLinePath,
                           double beatSeconds);

}  // namespace stagebuilder
