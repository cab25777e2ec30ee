// The `beatcar` executable: command line, configuration, choice of back-ends, the frame loop and
// the JSON report.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/crash_points.h"
#include "app/game_components.h"
#include "app/import_command.h"
#include "app/options.h"
#include "app/platform_components.h"
#include "app/window_memory.h"
#include "autoplay/Autoplayer.h"
#include "autoplay/ReplayInput.h"
#include "core/GmaeAtribute.h"
#include "core/Sounds.h"
#include "core/Version.h"
#include "daily/LanguageSetting.h"
#include "import/song_import.h"
#include "import/song_library.h"
#include "platform/ads/desktop_ads.h"
#include "platform/ads/scripted_ads.h"
#include "platform/app/engine.h"
#include "platform/assets/assets.h"
#include "platform/assets/data_root.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/register_audio.h"
#include "platform/audio/run_clock.h"
#include "platform/audio/sound_effects.h"
#include "platform/config/config.h"
#include "platform/crash/crash_handler.h"
#include "platform/image/image.h"
#include "platform/input/scripted_input.h"
#include "platform/lang/catalogue.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/clock.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "replay/Replay.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser.h"
#endif

namespace {

std::filesystem::path defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::filesystem::path(x) / "beatcar";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local/share/beatcar";
  return std::filesystem::path(".beatcar");
}

// $XDG_STATE_HOME/beatcar: the log is state, not data a player would back up.
std::filesystem::path defaultLogDir() {
  if (const char* x = std::getenv("XDG_STATE_HOME");
      x && *x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x) / "beatcar";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local/state/beatcar";
  return std::filesystem::path(".beatcar");
}

nlohmann::json makeReport(const bc::Engine& engine, const bc::SceneManager& scenes,
                          const bc::Prefs& prefs, const bc::Log& log, const bc::Services& services,
                          const replay::Replay* replaying) {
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
  if (replaying) r["replay"] = replayReport(*replaying);
  return r;
}

// The window's events first (quit, pointer), then the script's on top when one is given.
class InputChain final : public bc::InputSource {
 public:
  void add(bc::InputSource* s) {
    if (s) sources_.push_back(s);
  }
  void sample(bc::InputState& state, double now) override {
    for (auto* s : sources_) s->sample(state, now);
  }

 private:
  std::vector<bc::InputSource*> sources_;
};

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

// "shots/f.png", 3 -> "shots/f-003.png": the n-th of a series of screenshots.
std::string numberedShot(const std::string& file, int n) {
  std::filesystem::path p(file);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%03d", n);
  return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

}  // namespace

// Milliseconds from main() to the window being open, the first scene loaded and the first frame
// presented (-1 until then): logged at the first frame and given as the report's "startup" of a
// windowed run.
struct StartupMarks {
  std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
  double windowMs = -1, sceneMs = -1, firstFrameMs = -1;
  double now() const {
    return std::round(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
            .count());
  }
  nlohmann::json json() const {
    return {{"window_ms", windowMs}, {"scene_ms", sceneMs}, {"first_frame_ms", firstFrameMs}};
  }
};

int main(int argc, char** argv) {
  StartupMarks startup;
  beatcar::Options opt;
  if (auto code = beatcar::parseOptions(argc, argv, opt)) return *code;

  // Built-in defaults, then the TOML file, then the flags.
  bc::Config config;
  if (!opt.configFile.empty()) {
    std::string why;
    if (!bc::loadConfig(opt.configFile, config, why)) {
      std::fprintf(stderr, "beatcar: %s\n", why.c_str());
      return 2;
    }
  }

  if (opt.noticePort) config.noticePort = *opt.noticePort;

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
  clock.setRealTime(!opt.headless && !opt.fixedStep && opt.date.empty());

  const char* xdgDataDirs = std::getenv("XDG_DATA_DIRS");
  const auto dataRoot =
      bc::findDataRoot(bc::executablePath().parent_path(), xdgDataDirs ? xdgDataDirs : "");
  if (!dataRoot) {
    std::fprintf(stderr,
                 "beatcar: the game's data (assets/scenes) is neither beside the executable, "
                 "in ../share/beatcar, nor in a beatcar folder of XDG_DATA_DIRS\n");
    return 1;
  }
  const auto assetDir = *dataRoot / "assets", generatedDir = *dataRoot / "generated";
  const std::filesystem::path dataDir =
      opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (!opt.importFile.empty()) return beatcar::runImport(opt, dataDir, assetDir);
  const songs::SongPaths songPaths(dataDir);
  bc::SceneManager scenes;
  scenes.addSceneDir(assetDir / "scenes");
  scenes.addSceneDir(generatedDir / "stages");
  scenes.addSceneDir(songPaths.stages);  // the player's songs
  if (opt.listScenes) {
    for (auto& n : scenes.names()) std::cout << n << "\n";
    return 0;
  }
  if (opt.headless && !opt.screenshotFile.empty()) {
    std::fprintf(stderr, "beatcar: --screenshot needs the window (run without --headless)\n");
    return 2;
  }

  // --replay: the run's stage, mode and checkpoint come from the file, which must fit this build
  // and this stage.
  std::unique_ptr<replay::Replay> replaying;
  if (!opt.replayFile.empty()) {
    std::string why;
    auto run = replay::loadReplay(opt.replayFile, why);
    if (!run) {
      std::fprintf(stderr, "beatcar: cannot play the replay: %s\n", why.c_str());
      return 2;
    }
    if (opt.scene != "MainPage" && opt.scene != run->stage) {
      std::fprintf(stderr, "beatcar: the replay is a run of %s, not of %s\n", run->stage.c_str(),
                   opt.scene.c_str());
      return 2;
    }
    const auto stageFile = scenes.fileFor(run->stage);
    if (!stageFile) {
      std::fprintf(stderr, "beatcar: the replay's stage %s is not in this game\n",
                   run->stage.c_str());
      return 2;
    }
    std::ifstream in(*stageFile, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    why = replay::refusal(*run, beatcar::version(), replay::fingerprint(bytes.str()));
    if (!why.empty()) {
      std::fprintf(stderr, "beatcar: cannot play the replay: %s\n", why.c_str());
      return 2;
    }
    opt.scene = run->stage;
    opt.mode = run->mode;
    opt.checkpoint = run->checkpoint;
    replaying = std::make_unique<replay::Replay>(std::move(*run));
  }

  bc::Assets assets({assetDir, generatedDir, songPaths.root});
  // Without a window no pixel is read: pictures stay at their headers.
  bc::installPictureLoader(
      assets, opt.headless ? bc::PictureDecoding::WhenNeeded : bc::PictureDecoding::Ahead);
  bc::installAudioLoader(assets);
  bc::ComponentRegistry registry;
  beatcar::registerPlatformComponents(registry);
  beatcar::registerGameComponents(registry);
  bc::Services services;
  services.assets = &assets;
  // The first scene is read and parsed, and its pictures loaded, while the rest starts and the
  // window opens.
  std::shared_ptr<bc::PreparedScene> firstScene;
  if (auto file = scenes.fileFor(opt.scene))
    firstScene = bc::SceneLoader(registry, services).prepareFile(*file);
  auto startLists = beatcar::readStartLists(opt, scenes);

  config.dataDir = dataDir;
  double simSeconds = 0;
  log.setTimeSource([&simSeconds] { return simSeconds; });
  // The crash handler writes to whichever file the log has open.
  log.setFileChangedHook(bc::setCrashLogFd);
  bc::installCrashHandler();
  const std::filesystem::path logDir = opt.logDir.empty()
                                           ? (opt.dataDir.empty() ? defaultLogDir() : dataDir)
                                           : std::filesystem::path(opt.logDir);
  log.openRotating(logDir, "beatcar.log");
  log.writeHeader(std::string("beatcar ") + beatcar::version() + " run at " +
                      bc::wallClockStamp(std::chrono::system_clock::now()),
                  {
                      {"game date", opt.date.empty() ? "the local clock" : opt.date},
                      {"scene", opt.scene},
                      {"data dir", dataDir.string()},
                      {"game data", dataRoot->string()},
                  });
  auto prefs = bc::SqlitePrefs::open(dataDir / "prefs.db", log);
#ifdef BC_CRASH_POINTS
  beatcar::installCrashPoints(*prefs);
#endif
#ifdef __EMSCRIPTEN__
  prefs->setAfterWrite(bc::web::persistFiles);  // a write is durable once IndexedDB has it
#endif

  bc::InputState input;
  services.log = &log;
  services.prefs = prefs.get();
  services.clock = &clock;
  services.input = &input;
  services.scenes = &scenes;
  services.config = &config;
  bc::Http http;
  http.setWaitForLibrary(opt.headless || opt.fixedStep);
  services.http = &http;
  // The language: --lang for this run, else the settings' choice; Chinese by default. Never the
  // environment's locale, so a run shows what was chosen.
  bc::Languages languages;
  {
    std::string why;
    if (auto en = bc::Catalogue::loadPo(assetDir / "lang" / "en.po", why))
      languages.add("en", std::move(*en));
    else
      log.error("lang: " + why);
    const std::string wanted =
        opt.lang.empty() ? prefs->getString(kLanguagePrefKey, std::string(bc::Languages::kSource))
                         : opt.lang;
    if (!languages.choose(wanted)) log.error("lang: no catalogue for '" + wanted + "'; Chinese");
  }
  services.languages = &languages;
  // Headless runs and tests answer ads from a script; a window shows the local rewarded video.
  std::unique_ptr<bc::AdsService> ads;
  bc::DesktopAds* desktopAds = nullptr;
  bc::ScriptedAds* scriptedAds = nullptr;
  if (opt.headless) {
    auto a = std::make_unique<bc::ScriptedAds>();
    scriptedAds = a.get();
    ads = std::move(a);
  } else {
    auto d = std::make_unique<bc::DesktopAds>();
    desktopAds = d.get();
    ads = std::move(d);
  }
  services.ads = ads.get();
  beatcar::applyStartOptions(opt, services, std::move(startLists));
  if (replaying) {
    GmaeAtribute::runKind = RunKind::Replay;
    GmaeAtribute::replayOffsetMs = replaying->offsetMs;
    GmaeAtribute::runSpeed = replaying->speed;
  }
  bc::Mixer mixer;
  services.mixer = &mixer;
  bc::RunClock runClock(&mixer);
  services.runClock = &runClock;
  applySoundPrefs(*prefs, mixer);
  bc::SoundEffects effects(mixer, assets, &log);
  // Windowed: read while the window opens and the scene loads; taken over after the first frame.
  // Headless: nobody hears them, so each is read at its first play, if it comes.
  if (!opt.headless) effects.preloadInBackground({std::begin(sound::All), std::end(sound::All)});
  services.effects = &effects;
  // Headless: a simulated device consumes samples by the frame time, so music positions are exact.
  // Windowed: the sound card, or silence at the wall-clock rate when none opens.
  std::unique_ptr<bc::AudioDevice> audio;
  {
    std::string why;
    if (opt.headless || opt.fixedStep) {
      audio = bc::makeSimulatedAudioDevice(mixer);
    } else {
      audio = bc::makeSdlAudioDevice(mixer, why);
      if (!audio) audio = bc::makeSilentAudioDevice(mixer);
    }
    // The run header's last line.
    log.writeHeader("", {{"audio", audio->describe() + (why.empty() ? "" : " (" + why + ")")}});
    if (!why.empty()) log.info("no audio device (" + why + "); playing silently");
  }

  // The window and its renderer outlive the engine: its systems are told of the last scene's end.
  std::unique_ptr<bc::Window> window;
  std::unique_ptr<bc::Renderer> renderer;
  if (!opt.headless) {
    std::string why;
    bc::WindowOptions wo = beatcar::windowOptionsFor(beatcar::loadWindowPlacement(*prefs, log));
    // --window asks for a size for this run only: centred and windowed, not remembered.
    if (opt.window) {
      std::tie(wo.width, wo.height) = *opt.window;
      wo.position.reset();
      wo.fullscreen = false;
    }
    wo.paced = !opt.fixedStep;
    window = bc::Window::open(wo, why);
    startup.windowMs = startup.now();
    if (window) {
      std::string iconWhy;
      const auto iconFile = assets.resolve("app-icon/64/org.beatcar.Beatcar.png");
      const auto icon = iconFile ? bc::loadImageFile(*iconFile, iconWhy) : std::nullopt;
      if (!icon || !window->setIcon(*icon, iconWhy))
        log.info("window: no icon (" + (iconFile ? iconWhy : "app-icon not built") + ")");
      renderer = bc::Renderer::create(&log, why);
    }
    if (!renderer) {
      std::fprintf(stderr, "beatcar: %s\n", why.c_str());
      return 1;
    }
  }
  bc::UiSystem ui;
  ui.setLanguages(&languages);
  ui.setClickListener([&services] { playSound(services, sound::Click); });

  std::unique_ptr<bc::ScriptedInput> script;
  if (!opt.inputFile.empty()) {
    auto parsed = bc::loadInputScript(opt.inputFile);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "beatcar: %s\n", parsed.error.c_str());
      return 2;
    }
    script = std::make_unique<bc::ScriptedInput>(std::move(parsed.events));
    // "ad" lines answer the scripted ads service; a window shows real videos and ignores them.
    script->setAdAnswerHook([scriptedAds, &log](const std::string& answer) {
      if (!scriptedAds) {
        log.info("input script: \"ad " + answer + "\" ignored: videos are scripted headless only");
        return;
      }
      scriptedAds->queueResult(answer == "finished"  ? bc::ShowResult::Finished
                               : answer == "skipped" ? bc::ShowResult::Skipped
                                                     : bc::ShowResult::Failed);
    });
  }

  bc::Engine engine(services, registry, scenes, input);
  InputChain inputs;
  if (window) inputs.add(&window->input());
  inputs.add(script.get());
  // The autoplayer samples last: it reads the frame it is about to play.
  std::unique_ptr<bc::InputSource> autoplayer =
      opt.autoplay ? makeAutoplayer(engine, opt.rounds) : nullptr;
  inputs.add(autoplayer.get());
  // --replay's run, or the one the success page's "回放" asks for.
  std::unique_ptr<bc::InputSource> replayer =
      replaying ? std::make_unique<ReplayInput>(engine, *replaying)
                : std::make_unique<ReplayInput>(engine);
  inputs.add(replayer.get());
  engine.setInputSource(&inputs);
  // The UI lays out and builds its draw list before the renderer draws it (frame step 7).
  engine.addSystem(&ui);
  if (desktopAds) engine.addSystem(desktopAds);  // follows scene changes: a switch fails a video
  if (renderer) {
    const auto size = window->drawableSize();
    ui.setWindowSize(size.x, size.y);
    ui.setDrawing(true);
    renderer->setDrawableSize(size.x, size.y);
    renderer->setUiDrawList(&ui.drawList());
    engine.addSystem(renderer.get());
  } else if (opt.window) {
    ui.setWindowSize(opt.window->first, opt.window->second);  // headless: layout as in that window
  }
  engine.setAudioPump([&audio](double d) { audio->pump(d); });
  std::string error;
  if (!engine.openScene(opt.scene, error, firstScene.get())) {
    log.error(error);
    if (!opt.reportFile.empty())
      writeReport(opt.reportFile,
                  makeReport(engine, scenes, *prefs, log, services, replaying.get()));
    return 1;
  }
  startup.sceneMs = startup.now();

  // The frame clock caps a frame at 0.1 s, so a stall (a drag of the window, a breakpoint) does not
  // teleport what runs on it; a run on the music catches the stall up instead (RunClock).
  constexpr double kMaxFrameDt = 0.1;
  std::vector<double> stalls = opt.stalls;
  std::sort(stalls.begin(), stalls.end(), std::greater<>());
  // The --stall test hook: true once per stall the run has reached.
  auto stallDue = [&stalls, &engine] {
    if (stalls.empty() || engine.seconds() < stalls.back()) return false;
    stalls.pop_back();
    return true;
  };

  bool failed = false;
  if (opt.headless) {
    const double dt = 1.0 / opt.fps;
    long maxFrames = opt.frames ? *opt.frames : -1;
    if (opt.seconds) maxFrames = static_cast<long>(std::llround(*opt.seconds * opt.fps));
    if (maxFrames < 0) maxFrames = 60L * 60 * opt.fps;  // headless runs stop after an hour at most
    for (long i = 0; i < maxFrames && !scenes.quitRequested(); ++i) {
      // With --net-sync a reply lands in the frame after its request whatever the network's speed.
      if (opt.netSync) http.waitForReplies();
      // A stall: the simulated device plays on while the frame clock is held at its cap.
      const double elapsed = dt + (stallDue() ? beatcar::Options::kStallSeconds : 0.0);
      engine.frame(std::min(elapsed, std::max(dt, kMaxFrameDt)), elapsed);
      simSeconds = engine.seconds();
    }
  } else {
    // Real frame times; --seconds / --frames bound the run as in headless mode. --fixed-step
    // steps 1/fps instead.
    using Steady = std::chrono::steady_clock;
    bool shotPending = !opt.screenshotFile.empty();
    double shotAt = opt.screenshotAt;
    int shotIndex = 0;
    double elapsed = 1.0 / (opt.fixedStep ? opt.fps : 60);
    auto last = Steady::now();
    long frameIndex = 0;
    // One frame; false when the run is over.
    const auto frameOnce = [&]() -> bool {
      if (opt.frames && frameIndex++ >= *opt.frames) return false;
      if (opt.seconds && engine.seconds() >= *opt.seconds) return false;
      const auto size = window->drawableSize();
      ui.setWindowSize(size.x, size.y);
      renderer->setDrawableSize(size.x, size.y);
      const double step = std::min(elapsed, kMaxFrameDt);
      // On the simulated clock with screenshots, only the frames that are kept are drawn.
      const bool draw = !opt.fixedStep || opt.screenshotFile.empty() ||
                        (shotPending && engine.seconds() + step >= shotAt - 1e-9);
      engine.setDrawing(draw);
      engine.frame(step, elapsed);
      simSeconds = engine.seconds();
      if (shotPending && engine.seconds() >= shotAt) {
        if (!draw) {  // the frame clock rounded past the forecast: draw the frame as it stands
          engine.setDrawing(true);
          engine.drawFrame();
        }
        std::string why;
        const std::string file = opt.screenshotEvery ? numberedShot(opt.screenshotFile, shotIndex++)
                                                     : opt.screenshotFile;
        if (!bc::writePng(file, renderer->readFrame(), why)) {
          std::fprintf(stderr, "beatcar: cannot write the screenshot: %s\n", why.c_str());
          failed = true;
        }
        if (opt.screenshotEvery && !failed)
          shotAt += *opt.screenshotEvery;
        else
          shotPending = false;
      }
#ifndef __EMSCRIPTEN__  // a page never blocks; the hook is for desktop runs
      if (stallDue())
        std::this_thread::sleep_for(std::chrono::duration<double>(beatcar::Options::kStallSeconds));
#endif
      if (engine.drawing())
        window->present();
      else
        window->pumpEvents();
      if (startup.firstFrameMs < 0 && engine.drawing()) {
        startup.firstFrameMs = startup.now();
        effects.finishPreload();
        log.info("startup: window open at " + std::to_string(std::lround(startup.windowMs)) +
                 " ms, scene loaded at " + std::to_string(std::lround(startup.sceneMs)) +
                 " ms, first frame shown at " + std::to_string(std::lround(startup.firstFrameMs)) +
                 " ms");
      }
      if (input.quit || scenes.quitRequested()) return false;
      if (opt.fixedStep) return true;
      const auto now = Steady::now();
      elapsed = std::chrono::duration<double>(now - last).count();
      last = now;
      return true;
    };
#ifdef __EMSCRIPTEN__
    // The browser runs the frames; the page hears of each scene (its wake lock, its tests).
    bc::web::runMainLoop([&frameOnce, &scenes, shown = std::string()]() mutable {
      const bool more = frameOnce();
      if (scenes.activeName() != shown) bc::web::sceneShown(shown = scenes.activeName());
      return more;
    });
#else
    while (frameOnce()) {
    }
#endif
    // A series ends with the run; only a single screenshot that never came is an error.
    if (opt.screenshotEvery && shotIndex > 0) shotPending = false;
    if (shotPending) {
      std::fprintf(stderr, "beatcar: the run ended at %.3f s, before --at %.3f s: no screenshot\n",
                   engine.seconds(), opt.screenshotAt);
      failed = true;
    }
  }

  if (window && !opt.window) beatcar::saveWindowPlacement(*prefs, window->placement());
  nlohmann::json report;
  if (!opt.reportFile.empty()) {
    report = makeReport(engine, scenes, *prefs, log, services, replaying.get());
    if (window) report["startup"] = startup.json();  // wall time: headless reports stay repeatable
  }
  if (!opt.reportFile.empty() && !writeReport(opt.reportFile, report)) {
    std::fprintf(stderr, "beatcar: cannot write the report to %s\n", opt.reportFile.c_str());
    return 1;
  }
  return failed ? 1 : 0;
}
