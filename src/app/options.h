// The command line of the `beatcar` executable.
#pragma once

#include <optional>
#include <string>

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
  std::string logDir;  // empty: the data dir when one is given, else $XDG_STATE_HOME/beatcar
  std::string date;
  std::string screenshotFile;
  double screenshotAt = 0;
  std::string mode = "normal";
  std::optional<int> checkpoint;
  std::string configFile;
  std::optional<int> noticePort;  // over the configuration's: run.sh passes the port it started
  std::string lang;               // "zh" or "en"; empty: the one chosen in the settings
  bool listScenes = false;
  bool netSync = false;  // headless: each frame waits for the HTTP replies in flight
};

// Parses argv; returns the exit code to stop with (0 after --help) or nullopt to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace beatcar
