/*
 * Assembles what an engine needs in stages: the constructor wires the service pointers and
 * registers the platform components, addShippedGame adds the game's classes, scene folders and
 * asset loaders, and startEngine builds the engine from them.
 */
#include "app/headless_services.h"

#include "app/game_components.h"
#include "app/platform_components.h"
#include "platform/audio/register_audio.h"
#include "platform/time/date.h"
#include "platform/ui/ui_components.h"

namespace beatcar {

HeadlessServices::HeadlessServices(std::vector<std::filesystem::path> assetRoots)
    : prefs(&log), assets(std::move(assetRoots)) {
  log.setEchoToStderr(false);
  registerPlatformComponents(registry);
  services.log = &log;
  services.prefs = &prefs;
  services.clock = &clock;
  services.input = &input;
  services.scenes = &scenes;
  services.assets = &assets;
  services.mixer = &mixer;
  services.runClock = &runClock;
  // A fixed day, so that what depends on the date (daily awards, the login streak) repeats.
  clock.setStart(*bc::parseDateTime("2026-01-01T12:00:00"));
}

void HeadlessServices::addShippedGame(const std::filesystem::path& assetDir,
                                      const std::filesystem::path& generatedDir) {
  registerGameComponents(registry);
  scenes.addSceneDir(assetDir / "scenes");
  scenes.addSceneDir(generatedDir / "stages");
  bc::installPictureLoader(assets, bc::PictureDecoding::WhenNeeded);
  bc::installAudioLoader(assets);
}

// The first call creates the engine and later calls return the same one, so calling again restarts
// nothing.
bc::Engine& HeadlessServices::startEngine() {
  if (!engine) {
    engine = std::make_unique<bc::Engine>(services, registry, scenes, input);
    // The lambda keeps the this pointer, so the object must stay at one address for as long as the
    // engine runs frames.
    engine->setAudioPump([this](double dt) { audio->pump(dt); });
  }
  return *engine;
}

}  // namespace beatcar
