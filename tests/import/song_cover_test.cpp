// A song's own cover: drawn from its theme's cover and colours with the song's own track on it,
// so two songs of one theme differ, and the stage's start page shows it instead of the theme's.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "import/scratch_dir.h"
#include "import/song_import.h"
#include "import/song_library.h"
#include "import/song_synth.h"
#include "platform/image/image.h"

namespace {

namespace fs = std::filesystem;

// Imports two synthesised songs, at 128 and 100 bpm, with the same theme into one data dir, then
// judges the cover image written for each by counting pixels. Each cover must hold enough of the
// track colour and be far from the theme's own cover; at the end the two are compared with each
// other. A pixel counts as different once, when its red, green or blue is off by more than 24;
// alpha is ignored, and the count stops at the end of the shorter buffer.
int pixelsDiffering(const bc::Image& a, const bc::Image& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 24) {
        ++n;
        break;
      }
  return n;
}

// All three channels must lie within 5 of the wanted value, so 0xE6 (230) accepts 225 to 235; each
// match adds 1 as a bool.
int pixelsOfColour(const bc::Image& a, int r, int g, int b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    n += std::abs(a.rgba[i] - r) < 6 && std::abs(a.rgba[i + 1] - g) < 6 &&
         std::abs(a.rgba[i + 2] - b) < 6;
  return n;
}

TEST(SongCover, EverySongHasItsOwnFromItsTheme) {
  const auto dir = songs_test::scratchDir();
  const auto data = dir / "data";
  // The build tree's asset folder, beside which the themes' covers are rasterised.
  const fs::path assets = fs::path(BC_BINARY_DIR) / "assets";
  std::vector<std::string> scenes;
  for (double bpm : {128.0, 100.0}) {
    songs_test::SynthSong song;
    song.bpm = bpm;
    song.seconds = 40;
    const auto file = dir / ("song" + std::to_string(static_cast<int>(bpm)) + ".wav");
    ASSERT_TRUE(song.write(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    songs::ImportRequest req;
    req.file = file;
    req.theme = "stage4";
    const auto r = songs::importSong(req, data, assets);
    ASSERT_TRUE(r.ok) << r.error;
    scenes.push_back(r.scene);
  }
  std::string error;
  const auto theme =
      bc::loadImageFile(fs::path(BC_GENERATED_DIR) / "icons/cover_stage4.png", error);
  ASSERT_TRUE(theme) << error;
  std::vector<bc::Image> covers;
  for (const std::string& scene : scenes) {
    auto cover = bc::loadImageFile(songs::SongPaths(data).covers / (scene + ".png"), error);
    ASSERT_TRUE(cover) << error;
    EXPECT_EQ(cover->width, 256);
    EXPECT_GT(pixelsOfColour(*cover, 0xE6, 0xF6, 0xFF), 300) << "the theme's track colour";
    EXPECT_GT(pixelsDiffering(*cover, *theme), 10000) << "not the theme's own cover";
    covers.push_back(std::move(*cover));

    std::ifstream in(songs::SongPaths(data).stages / (scene + ".json"));
    // The stage is searched as plain text, so a theme cover named anywhere in it fails the test,
    // whichever field holds it.
    const std::string stage((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(stage.find("\"icons/" + scene + ".png\""), std::string::npos);
    EXPECT_EQ(stage.find("cover_stage4"), std::string::npos);
  }
  // The bar is far lower than the 10000 against the theme's cover, because both covers share the
  // theme's picture and colours and differ by their tracks.
  EXPECT_GT(pixelsDiffering(covers[0], covers[1]), 800) << "two songs, two tracks";
}

}  // namespace
