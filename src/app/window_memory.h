// The window's place, size and fullscreen state, kept in the save data between runs under one
// key as "x y width height fullscreen" (points; fullscreen 0 or 1). A stored value that does not
// read back as that (a hand-edited or damaged store) is logged and ignored: the window opens at
// its defaults.
#pragma once

#include <optional>
#include <string>

#include "platform/window/window.h"

namespace bc {
class Log;
class Prefs;
}  // namespace bc

namespace beatcar {

inline constexpr const char* kWindowPlacementKey = "WindowPlacement";

std::optional<bc::WindowPlacement> loadWindowPlacement(const bc::Prefs& prefs, bc::Log& log);
void saveWindowPlacement(bc::Prefs& prefs, const bc::WindowPlacement& placement);

// The options a window opens with to stand where `placement` says.
bc::WindowOptions windowOptionsFor(const std::optional<bc::WindowPlacement>& placement);

}  // namespace beatcar
