// Each caller of an on-first-use library, run with stand-ins first on LD_LIBRARY_PATH (see
// CMakeLists.txt): SDL and libsndfile cannot be loaded, Rubber Band and TurboJPEG lack their
// calls. The player reads which package the feature needs, and nothing crashes: the picture is
// refused, the window run ends with the reason, practice goes on at full speed, the import names
// the decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/image/image.h"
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

struct CliRun {
  int code = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;
};

// beatcar with the arguments, its stdout and stderr together.
CliRun beatcar(const std::string& args) {
  CliRun r;
  const std::string cmd = std::string(BC_BEATCAR) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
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
    const CliRun r = beatcar("--data-dir '" + (dir / c.name).string() + "' " + c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
