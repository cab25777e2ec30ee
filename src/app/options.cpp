/*
 * Declares the command line with CLI11, fills the caller's Options and refuses combinations that
 * cannot work. Options are bound by reference, so the parse writes straight into the struct and an
 * option that is not given keeps its earlier value. A returned number is the exit code to end with
 * at once; an empty return means the run goes on.
 */
#include "app/options.h"

#include <cstdio>

#include <CLI/CLI.hpp>

#include "core/Version.h"

namespace beatcar {

namespace {

// The limits are written out by hand here and must follow those tested in parseWindowSize.
constexpr const char* kWindowSizeHelp = "expected WxH, each from 64 to 16384 (e.g. 1600x900)";

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The fourth conversion catches trailing text: "1600x900" fills three fields and passes,
  // "1600x900px" fills four and is refused, and "1600" fills only one.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x')
    return std::nullopt;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Beatcar: turn on the beat to stay on the track."};
  app.set_version_flag("--version", std::string("beatcar ") + version());
  app.add_option("--scene", o.scene,
                 "open this scene (a name or a scene file) instead of MainPage");
  app.add_flag("--headless", o.headless, "no window, no audio device, simulated clock");
  // The lower bound keeps the frame length finite: main divides 1 by this rate.
  app.add_option("--fps", o.fps, "simulated frame rate")->check(CLI::Range(1, 1000));
  auto* sec = app.add_option("--seconds", o.seconds, "stop after this much simulated time")
                  ->check(CLI::NonNegativeNumber);
  auto* frm = app.add_option("--frames", o.frames, "stop after this many frames")
                  ->check(CLI::NonNegativeNumber);
  sec->excludes(frm);
  app.add_flag("--autoplay", o.autoplay, "the built-in player plays stage scenes");
  app.add_option("--rounds", o.rounds, "with --autoplay from home: play the road this many times")
      ->check(CLI::Range(1, 100000));
  app.add_option("--input", o.inputFile, "scripted input, one event a line")
      ->check(CLI::ExistingFile);
  app.add_option("--report", o.reportFile, "JSON report at exit (a file, or - for stdout)");
  app.add_option("--data-dir", o.dataDir, "where the save data live");
  app.add_option("--log-dir", o.logDir,
                 "where the log rotates (default: the --data-dir, else $XDG_STATE_HOME/beatcar)");
  app.add_option("--date", o.date, "start the local clock at YYYY-MM-DD[THH:MM:SS]");
  app.add_option("--screenshot", o.screenshotFile, "save a PNG of the frame shown at --at");
  app.add_option("--at", o.screenshotAt, "seconds at which --screenshot is taken")
      ->check(CLI::NonNegativeNumber);
  // Zero is refused because main adds this interval to the time of the next shot; without progress
  // every later frame would be saved.
  app.add_option("--every", o.screenshotEvery,
                 "with --screenshot: one every this many seconds, FILE-<n>.png")
      ->check(CLI::PositiveNumber);
  app.add_flag("--fixed-step", o.fixedStep,
               "windowed: frames advance 1/--fps each and the audio is simulated");
  app.add_option("--mode", o.mode, "mode of a stage opened with --scene")
      ->check(CLI::IsMember({"normal", "special"}));
  app.add_option("--checkpoint", o.checkpoint,
                 "checkpoint at which a stage opened with --scene starts")
      ->check(CLI::Range(0, 2));
  app.add_option("--config", o.configFile, "configuration file (TOML)")->check(CLI::ExistingFile);
  app.add_option("--notice-port", o.noticePort, "port of the notice server on its host")
      ->check(CLI::Range(1, 65535));
  app.add_option("--lang", o.lang, "language of the texts for this run (default: the settings')")
      ->check(CLI::IsMember({"zh", "en"}));
  app.add_flag("--list-scenes", o.listScenes, "print every scene name and exit");
  // The times may come in any order, as main sorts them before use.
  app.add_option("--stall", o.stalls,
                 "test hook: stall the frame loop 300 ms at these seconds (repeatable)")
      ->check(CLI::NonNegativeNumber);
  std::string window;
  // A CLI11 check accepts with an empty string and refuses with the error text, so a malformed
  // size already fails the parse.
  app.add_option("--window", window, "open the window at WxH points (e.g. 1600x900)")
      ->check([](const std::string& s) { return parseWindowSize(s) ? "" : kWindowSizeHelp; });
  auto* net =
      app.add_flag("--net-sync", o.netSync,
                   "headless: the simulated clock waits for each HTTP reply or its timeout");
  app.add_option("--import", o.importFile,
                 "build a stage from a music file (OGG, WAV, FLAC, MP3), print its scene, exit");
  app.add_option("--theme", o.theme, "with --import: the look of a shipped stage (stage1, ...)");
  app.add_option("--difficulty", o.difficulty, "with --import: how many turns")
      ->check(CLI::IsMember({"easy", "normal", "hard"}));
  app.add_option("--tempo", o.tempoFix, "with --import: halve or double the tracked tempo")
      ->check(CLI::IsMember({"half", "double"}));
  app.add_option("--turn-taps", o.turnTaps,
                 "with --import: tapped turn times, seconds a line, instead of automatic turns")
      ->check(CLI::ExistingFile);
  app.add_option("--beat-taps", o.beatTaps,
                 "with --import: taps along the beat, seconds a line, that set the beat grid")
      ->check(CLI::ExistingFile);
  auto* replayOpt = app.add_option("--replay", o.replayFile,
                                   "play a recorded run (a file of the data dir's replays/)");
  // Excluding by name looks the option up at this moment, so --autoplay must be declared above.
  replayOpt->excludes("--autoplay");
  auto* practiceOpt =
      app.add_option("--practice", o.practice,
                     "practise the stage of --scene (from --checkpoint) at 50, 75 or 100 % speed")
          ->check(CLI::IsMember({50, 75, 100}));
  // A replay sets the run's speed from its own file, which a practice speed would contradict.
  practiceOpt->excludes(replayOpt);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as exceptions too. For them exit prints the text and gives
    // 0, which is why "go on" is an empty optional and not 0.
    return app.exit(e);
  }
  // The text has passed the check by now, so the conversion succeeds; without --window, o.window
  // is left alone.
  if (!window.empty()) o.window = parseWindowSize(window);
  // This compares the scene's name, so an explicit --scene MainPage is refused as well.
  if (o.practice && o.scene == "MainPage") {
    std::fprintf(stderr, "beatcar: --practice needs --scene, the stage to practise\n");
    return 2;
  }
  // Tested after the parse, so the order of the two flags does not matter. The message takes the
  // flag's name from the option itself and follows a rename.
  if (o.netSync && !o.headless) {
    std::fprintf(stderr, "beatcar: %s needs --headless (a window runs on the wall clock)\n",
                 net->get_name().c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace beatcar
