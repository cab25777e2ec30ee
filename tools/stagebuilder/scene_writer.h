// From a planned track to the stage scene file.
//
// Scene layout (file order is creation order): the music, the lights, MainLineInit, the runner
// (MainLine, tag MainCar) and then the follow camera, the track (floor pieces, the Wall volume,
// obstacles, the door, scenery), the markers, the guide line and the canvas with the run pages.
// Every marker stands where the runner is at its beat. Each turn point carries a TurnMarker for
// the autoplayer: its index, its music time and whether it is the press of a slide section.
#pragma once

#include <filesystem>

#include "stagebuilder/floor.h"
#include "stagebuilder/scene_json.h"
#include "stagebuilder/set_pieces.h"
#include "stagebuilder/track.h"

namespace stagebuilder {

inline constexpr const char* kRunnerPath = "/MainLine";
inline constexpr const char* kCameraPath = "/MainCamera";
inline constexpr const char* kMusicPath = "/Music";
inline constexpr const char* kGuideLinePath = "/GuideLine";

scene::Json writeStageScene(const Track& track, const Solids& solids,
                            const TemplateSource& templates = {});

// Plans and writes a stage in one go: the builder's whole job. Errors (std::runtime_error) read
// "<description file>: <field>: <reason>".
scene::Json buildStage(const StageDescription& stage, const BeatTimes& beats,
                       const TemplateSource& templates = {});
// Templates read from <assetDir>/templates/<name>.json.
TemplateSource templatesIn(const std::filesystem::path& assetDir);

// Every template the stage names (car, tap effect, hint sign, effects) exists as
// <assetDir>/templates/<name>.json; throws std::runtime_error naming the field otherwise.
void checkTemplates(const StageDescription& stage, const std::filesystem::path& assetDir);

}  // namespace stagebuilder
