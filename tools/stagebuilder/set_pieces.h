// Set pieces: the scenery scripts of src/scenery placed from a stage description.
//
// Each entry names a script class, where its trigger volume stands (the runner's point at a beat,
// a number of beats before a turn, or a music time) and the scene objects its fields reference
// (pieces), placed relative to the track: offsets right, up and forward of the track point at a
// beat. Times may be given in beats. The builder knows what every class does to its pieces
// (set_piece_rules.h), so it writes the targets, wraps the pieces whose class moves them to a
// fixed world place (the visible body is offset inside a wrapper so that it ends where the author
// put it) and replays every motion against the runner's path (set_piece_checks.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stagebuilder/floor.h"
#include "stagebuilder/scene_json.h"
#include "stagebuilder/track.h"

namespace stagebuilder {

// Finds a template tree by name (assets/templates/<name>.json); nullopt when there is none.
using TemplateSource = std::function<std::optional<scene::Json>(const std::string&)>;

struct SetPieceScene {
  scene::Json root;                // "/SetPieces": volumes, pieces and the hidden groups
  std::string obj1, obj2;          // MainLineInit's references (paths), empty for none
  bool spectrum = false;           // the music object carries AudioVisable
  std::optional<scene::Json> sky;  // a top-level "Sky" object
};

inline constexpr const char* kSetPiecesPath = "/SetPieces";
// Places and checks the set pieces; throws DescriptionError naming the field
// ("setPieces[2].pieces.Door").
SetPieceScene planSetPieces(const Track& track, const Solids& solids,
                            const TemplateSource& templates);
// The seconds each entry's pieces are on screen during their moments, as the view rule counts
// them (-1 for an entry without pieces); for reports.
std::vector<double> setPieceTimesInView(const Track& track, const Solids& solids,
                                        const TemplateSource& templates);

}  // namespace stagebuilder
