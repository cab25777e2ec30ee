// The settings page's calibration page, end to end: the beatcar executable, headless, taps along
// its click track from a script with a bias the page is not told (jitter and two wild taps on top),
// and the value it stores in GameTimeSpan; the ±100 buttons then step from the stored value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr double kPeriod = 60.0 / 110;  // the page's 110 bpm
constexpr double kModeClick = 2.0;      // when the script starts the track
constexpr double kFirstClick = 1.0;     // the track's first click, in track time
constexpr const char* kPage = "/Canvas/MinePage/CalibrationPage";

fs::path workDir(const std::string& name) {
  const fs::path dir = fs::path(BC_BINARY_DIR) / "test-scratch" / "calibration_page" / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
}

struct Case {
  const char* name;
  const char* mode;  // the button that starts the track
  double bias;       // seconds the script taps after each click
  int taps;
  bool pointer;  // taps with the pointer on the pad, not Space
  int fps;
  int stored;  // GameTimeSpan after "use it"
};

std::string script(const Case& c) {
  // Up to 5 ms either way; taps 3 and 11 are wild (a double tap, a missed beat).
  const double jitter[] = {0.002,  -0.003, 0.004,  0,      -0.001, 0.005,  -0.004, 0.001,
                           -0.002, 0.003,  -0.005, 0,      0.001,  -0.001, 0.002,  -0.002,
                           0.004,  -0.004, 0.003,  -0.003, 0,      0.001,  -0.001, 0};
  std::ostringstream s;
  s << "0.5 click /Canvas/AwardPage/Panel/Close\n"
    << "1 click /Canvas/TabBar/Tabs/MineTab\n"
    << "1.5 click /Canvas/MinePage/Offset/Calibrate\n"
    << kModeClick << " click " << kPage << "/" << c.mode << "\n";
  if (c.pointer) s << "1.8 move 540 1040\n";  // the middle of the pad
  char line[64];
  for (int k = 0; k < c.taps; ++k) {
    double t = kModeClick + kFirstClick + k * kPeriod + c.bias + jitter[k % 24];
    if (k == 3) t += 0.2;
    if (k == 11) t -= 0.23;
    std::snprintf(line, sizeof line, "%.6f %s\n", t, c.pointer ? "tap" : "space");
    s << line;
  }
  s << "21.5 click " << kPage << "/Use\n"
    << "22 click /Canvas/MinePage/Offset/Plus\n";
  return s.str();
}

TEST(CalibrationPage, StoresTheBiasOfAScriptedTapper) {
  const std::vector<Case> cases = {
      {"sound_late", "SoundMode", 0.037, 24, false, 60, 37},
      {"sound_early_144fps", "SoundMode", -0.052, 24, true, 144, -52},
      {"sound_30fps", "SoundMode", 0.0213, 20, false, 30, 21},
      {"picture_late", "PictureMode", 0.085, 24, true, 60, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = workDir(c.name);
    std::ofstream(work / "input.txt") << script(c);
    const std::string cmd =
        std::string("'") + BC_BEATCAR + "' --headless --scene MainPage" +
        " --date 2026-05-01 --fps " + std::to_string(c.fps) + " --seconds 23 --data-dir '" +
        (work / "data").string() + "' --input '" + (work / "input.txt").string() + "' --report '" +
        (work / "report.json").string() + "' > '" + (work / "output.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(work / "report.json");
    const Json report = Json::parse(in);
    // "Use it" stored the offset, and + stepped 100 from it.
    EXPECT_EQ(report["prefs"].value("GameTimeSpan", -9999), c.stored + 100);
    std::string line;
    for (const Json& e : report["log"])
      if (e["text"].get<std::string>().rfind("calibration: ", 0) == 0) line = e["text"];
    EXPECT_EQ(line, "calibration: " + std::to_string(c.taps) + " taps, 2 dropped, offset " +
                        std::to_string(c.stored) + " ms");
  }
}

// Too few taps give no offset: nothing to use, the stored value stays.
TEST(CalibrationPage, TooFewTapsStoreNothing) {
  const Case c{"few", "SoundMode", 0.037, 12, false, 60, 0};
  const fs::path work = workDir(c.name);
  std::ofstream(work / "input.txt") << script(c);
  const std::string cmd = std::string("'") + BC_BEATCAR + "' --headless --scene MainPage" +
                          " --date 2026-05-01 --seconds 23 --data-dir '" +
                          (work / "data").string() + "' --input '" + (work / "input.txt").string() +
                          "' --report '" + (work / "report.json").string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(work / "report.json");
  const Json report = Json::parse(in);
  EXPECT_EQ(report["prefs"].value("GameTimeSpan", -9999), 100);  // only the + step
  for (const Json& e : report["log"])
    EXPECT_EQ(e["text"].get<std::string>().rfind("calibration: ", 0), std::string::npos)
        << e["text"];
}

}  // namespace
