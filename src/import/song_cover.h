// A song's own cover: its theme's cover, dimmed, with the song's track drawn over it as a player
// sees it from above (every straight between two turns at the theme's speed, the stars and
// checkpoints on it), so two songs of one theme look alike in colour and apart in shape.
#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "import/beat_grid.h"
#include "platform/image/image.h"

namespace songs {

inline constexpr int kCoverSize = 256;

// `description` is the song's stage description (turns, stars, checkpoints, speed, floor colours),
// `themeCover` the theme's cover picture (nullopt: a plain ground of the theme's colours). The
// first turns are drawn large enough to read; the rest of the track runs off the picture.
bc::Image drawSongCover(const BeatGrid& grid, const nlohmann::json& description,
                        const std::optional<bc::Image>& themeCover);

// The theme's cover as the build rasterised it, beside the asset folder; nullopt when missing.
std::optional<bc::Image> themeCoverPicture(const nlohmann::json& description,
                                           const std::filesystem::path& assetDir);

}  // namespace songs
