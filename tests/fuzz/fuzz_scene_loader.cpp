// libFuzzer: scene files through the loader with every component class of the game registered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/game_components.h"
#include "app/platform_components.h"
#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/object/services.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/clock.h"

namespace {

struct Loader {
  Loader() : prefs(&log), assets({BC_ASSET_DIR}) {
    log.setEchoToStderr(false);
    beatcar::registerPlatformComponents(registry);
    beatcar::registerGameComponents(registry);
    services.log = &log;
    services.prefs = &prefs;
    services.clock = &clock;
    services.assets = &assets;
  }
  bc::Log log;
  bc::MemoryPrefs prefs;
  bc::Clock clock;
  bc::Assets assets;
  bc::ComponentRegistry registry;
  bc::Services services;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Loader loader;
  loader.log.clear();
  std::string error;
  bc::SceneLoader scenes(loader.registry, loader.services);
  const auto world = scenes.loadText(std::string_view(reinterpret_cast<const char*>(data), size),
                                     "fuzz.json", error);
  // Every refusal says why.
  if (!world && error.empty()) __builtin_trap();
  return 0;
}
