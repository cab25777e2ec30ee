// Where the game's content lives at run time, found without any path of the build machine.
//
// A data root is a folder holding `assets/` (scenes, templates, icons) and `generated/` (built
// stages, music, pictures). It is looked for, in order: beside the executable (a build tree),
// in ../share/beatcar next to the executable's folder (an installed tree, wherever its prefix
// was moved), then in <dir>/beatcar for each folder of XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). The first folder whose assets/scenes exists wins.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace bc {

// The running program's own file (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path executablePath();

// The folders tried, in order; `xdgDataDirs` is the variable's value (empty: the default).
std::vector<std::filesystem::path> dataRootCandidates(const std::filesystem::path& exeDir,
                                                      std::string_view xdgDataDirs);

// The first candidate that holds the game's scenes, or nullopt.
std::optional<std::filesystem::path> findDataRoot(const std::filesystem::path& exeDir,
                                                  std::string_view xdgDataDirs);

}  // namespace bc
