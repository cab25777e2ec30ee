// `beatcar --import FILE`: builds the song's stage into the data dir, prints its scene name.
#pragma once

#include <filesystem>

#include "app/options.h"

namespace beatcar {

// Exit code: 0 with the scene name on stdout, 1 with the reason on stderr.
int runImport(const Options& opt, const std::filesystem::path& dataDir,
              const std::filesystem::path& assetDir);

}  // namespace beatcar
