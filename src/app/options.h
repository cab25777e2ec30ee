// The command line of the `beatcar` executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace beatcar {

struct Options {
  std::string scene = "MainPage";
  bool headless = false;
  int fps = 60;
  std::optional<double> seconds;
  std::optional<long> frames;
  bool autoplay = false;
  std::string inputFile;
  std::string reportFile;  // "-" for stdout
  std::string dataDir;
  std::string date;
  std::string screenshotFile;
  double screenshotAt = 0;
  std::string mode = "normal";
  std::optional<int> checkpoint;
  std::string configFile;
  bool listScenes = false;
  // Test hook: the frame loop stalls this long at each of these run seconds while the audio
  // device keeps playing (a hitch: a window drag, a slow disk).
  std::vector<double> stalls;
  static constexpr double kStallSeconds = 0.3;
  bool netSync = false;  // headless: each frame waits for the HTTP replies in flight
};

// Parses argv; returns the exit code to stop with (0 after --help) or nullopt to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace beatcar
