// Each caller of an on-first-use library, run with stand-ins first on LD_LIBRARY_PATH (see
// CMakeLists.txt): SDL and libsndfile cannot be loaded, Rubber Band and TurboJPEG lack their
// calls. The player reads which package the feature needs, and nothing crashes: the picture is
// refused, the window run ends with the reason, practice goes on at full speed, the import names
// the decoder.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/image/image.h"
#include "support/cli_run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// ctest puts the stand-ins first on the path; run by hand, the real libraries would answer.
class StandinLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    ASSERT_TRUE(path && std::string(path).find("standins") != std::string::npos)
        << "run through ctest, which sets LD_LIBRARY_PATH to the stand-ins";
    dir = bctest::testScratchDir("dynlib");
  }
  fs::path dir;
};

TEST_F(StandinLibrary, APictureInJpegIsRefusedWithTheDecodersPackage) {
  const fs::path file = dir / "banner.jpg";
  std::ofstream(file, std::ios::binary) << "\xFF\xD8\xFF\xE0 not decoded";
  std::string error;
  EXPECT_FALSE(bc::loadImageFile(file, error));
  EXPECT_EQ(error, file.string() +
                       ": JPEG: the decoder (package libturbojpeg0) cannot be used: "
                       "libturbojpeg.so.0 lacks tjInitDecompress");
}

TEST_F(StandinLibrary, TheGameTellsThePlayerWhichPackageAFeatureNeeds) {
  const fs::path song = dir / "song.wav";
  std::ofstream(song, std::ios::binary) << "RIFF never decoded";
  const struct {
    const char* name;
    std::string args;
    int code;
    std::string says;
  } cases[] = {
      {"window", "--window 540x960 --scene Stage1 --frames 1", 1,
       "beatcar: SDL2 (package libsdl2-2.0-0) cannot be used: "},
      {"practice at half speed", "--headless --scene Stage1 --practice 50 --frames 30", 0,
       "practice: slower speeds are unavailable: the time stretch (package librubberband2) cannot "
       "be used: librubberband.so.2 lacks rubberband_new"},
      {"song import", "--import '" + song.string() + "'", 1,
       "cannot import song.wav: the music decoder libsndfile1 is not installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bctest::CliRun r =
        bctest::beatcar("--data-dir '" + (dir / c.name).string() + "' " + c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
