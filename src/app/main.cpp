// The `beatcar` executable: command line, configuration, choice of back-ends, the frame loop and
// the JSON report.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "app/options.h"
#include "app/platform_components.h"
#include "platform/app/engine.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

#ifndef BC_ASSET_DIR
#define BC_ASSET_DIR "assets"
#endif
#ifndef BC_GENERATED_DIR
#define BC_GENERATED_DIR "generated"
#endif

namespace {

std::filesystem::path defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::filesystem::path(x) / "beatcar";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local/share/beatcar";
  return std::filesystem::path(".beatcar");
}

nlohmann::json makeReport(const bc::Engine& engine, const bc::SceneManager& scenes,
                          const bc::Prefs& prefs, const bc::Log& log, const bc::Services& services) {
  nlohmann::json r;
  r["scene"] = scenes.activeName();
  r["frames"] = engine.frames();
  // Whole microseconds: a sum of 1/60 s frames should read 2, not 1.9999999999999978.
  r["seconds"] = std::round(engine.seconds() * 1e6) / 1e6;
  r["result"] = "running";
  nlohmann::json p = nlohmann::json::object();
  for (const auto& e : prefs.all()) {
    if (e.isInt)
      p[e.key] = e.intValue;
    else
      p[e.key] = e.text;
  }
  r["prefs"] = p;
  nlohmann::json l = nlohmann::json::array();
  for (const auto& e : log.entries())
    l.push_back({{"level", bc::logLevelName(e.level)}, {"text", e.text}, {"seconds", e.seconds}});
  r["log"] = l;
  beatcar::addGameReport(r, services);
  return r;
}

bool writeReport(const std::string& where, const nlohmann::json& report) {
  // Invalid UTF-8 from a scene or a reply must not abort the report.
  const std::string text = report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (where == "-") {
    std::cout << text << "\n";
    return true;
  }
  std::ofstream out(where);
  out << text << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  beatcar::Options opt;
  if (auto code = beatcar::parseOptions(argc, argv, opt)) return *code;

  bc::Log log;
  bc::Clock clock;
  if (!opt.date.empty()) {
    auto when = bc::parseDateTime(opt.date);
    if (!when) {
      std::fprintf(stderr, "beatcar: --date '%s' is not YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS\n",
                   opt.date.c_str());
      return 2;
    }
    clock.setStart(*when);
  }
  clock.setRealTime(!opt.headless && opt.date.empty());

  bc::SceneManager scenes;
  scenes.addSceneDir(std::filesystem::path(BC_ASSET_DIR) / "scenes");
  scenes.addSceneDir(std::filesystem::path(BC_GENERATED_DIR) / "stages");
  if (opt.listScenes) {
    for (auto& n : scenes.names()) std::cout << n << "\n";
    return 0;
  }
  if (!opt.headless) {
    std::fprintf(stderr,
                 "beatcar: this build has no window yet; run with --headless (see --help)\n");
    return 2;
  }

  const std::filesystem::path dataDir =
      opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  double simSeconds = 0;
  log.setTimeSource([&simSeconds] { return simSeconds; });
  log.openFile(dataDir / "beatcar.log");
  auto prefs = bc::SqlitePrefs::open(dataDir / "prefs.db", log);

  bc::Assets assets({BC_ASSET_DIR, BC_GENERATED_DIR});
  bc::ComponentRegistry registry;
  beatcar::registerPlatformComponents(registry);
  beatcar::registerGameComponents(registry);
  beatcar::applyStartOptions(opt);

  bc::InputState input;
  bc::Services services;
  services.log = &log;
  services.prefs = prefs.get();
  services.clock = &clock;
  services.input = &input;
  services.scenes = &scenes;
  services.assets = &assets;
  bc::Mixer mixer;
  services.mixer = &mixer;
  // Headless: a simulated device consumes samples by the frame time, so music positions are exact.
  std::unique_ptr<bc::AudioDevice> audio = bc::makeSimulatedAudioDevice(mixer);

  std::unique_ptr<bc::ScriptedInput> script;
  if (!opt.inputFile.empty()) {
    auto parsed = bc::loadInputScript(opt.inputFile);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "beatcar: %s\n", parsed.error.c_str());
      return 2;
    }
    script = std::make_unique<bc::ScriptedInput>(std::move(parsed.events));
  }

  bc::Engine engine(services, registry, scenes, input);
  if (script) engine.setInputSource(script.get());
  engine.setAudioPump([&audio](double d) { audio->pump(d); });
  std::string error;
  if (!engine.openScene(opt.scene, error)) {
    log.error(error);
    if (!opt.reportFile.empty())
      writeReport(opt.reportFile, makeReport(engine, scenes, *prefs, log, services));
    return 1;
  }

  const double dt = 1.0 / opt.fps;
  long maxFrames = opt.frames ? *opt.frames : -1;
  if (opt.seconds) maxFrames = static_cast<long>(std::llround(*opt.seconds * opt.fps));
  if (maxFrames < 0) maxFrames = 60L * 60 * opt.fps;  // headless runs stop after an hour at most
  for (long i = 0; i < maxFrames; ++i) {
    engine.frame(dt);
    simSeconds = engine.seconds();
  }

  if (!opt.reportFile.empty() &&
      !writeReport(opt.reportFile, makeReport(engine, scenes, *prefs, log, services))) {
    std::fprintf(stderr, "beatcar: cannot write the report to %s\n", opt.reportFile.c_str());
    return 1;
  }
  return 0;
}
