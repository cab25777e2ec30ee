// The command line of the `beatcar` executable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace beatcar {

struct Options {
  std::string scene = "MainPage";
  bool headless = false;
  int fps = 60;
  std::optional<double> seconds;
  std::optional<long> frames;
  bool autoplay = false;
  int rounds = 1;  // with autoplay: home -> stage -> home this many times
  std::string inputFile;
  std::string reportFile;  // "-" for stdout
  std::string dataDir;
  std::string logDir;  // empty: the data dir when one is given, else $XDG_STATE_HOME/beatcar
  std::string date;
  std::string screenshotFile;
  double screenshotAt = 0;
  // With a value: a screenshot every this many seconds from --at on, "<stem>-<n>.png" (n from 0).
  std::optional<double> screenshotEvery;
  // Windowed: every frame advances 1/fps and the audio is simulated, so a windowed run is as
  // repeatable as a headless one and usually faster than real time.
  bool fixedStep = false;
  std::string mode = "normal";
  std::optional<int> checkpoint;
  std::string configFile;
  std::optional<int> noticePort;  // over the configuration's: run.sh passes the port it started
  std::string lang;               // "zh" or "en"; empty: the one chosen in the settings
  bool listScenes = false;
  // Test hook: the frame loop stalls this long at each of these run seconds while the audio
  // device keeps playing (a hitch: a window drag, a slow disk).
  std::vector<double> stalls;
  static constexpr double kStallSeconds = 0.3;
  // --window WxH: the window's size in points; headless runs lay the UI out as in such a window.
  std::optional<std::pair<int, int>> window;
  bool netSync = false;         // headless: each frame waits for the HTTP replies in flight
  std::string replayFile;       // --replay: play this recorded run (its stage, mode and checkpoint)
  std::optional<int> practice;  // --practice 50|75|100: a practice run of --scene at this speed
  // --import FILE: build a stage from a music file into the data dir, print its scene, exit.
  std::string importFile;
  std::string theme = "stage1";
  std::string difficulty = "normal";
  std::string tempoFix;  // "half" or "double": the player's fix of the tracked tempo
  std::string turnTaps;  // a file of tapped turn times (seconds a line) instead of automatic turns
  std::string beatTaps;  // a file of taps along the beat that set the grid
};

// "WxH" (e.g. "1600x900"), each side from 64 to 16384; nullopt for anything else.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

// Parses argv; returns the exit code to stop with (0 after --help) or nullopt to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace beatcar
