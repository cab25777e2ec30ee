// libFuzzer: scene files through the loader with every component class of the game registered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/game_components.h"
#include "app/headless_services.h"
#include "platform/scene/scene_loader.h"

namespace {

// The headless services, with every class of the game registered.
struct Loader : beatcar::HeadlessServices {
  Loader() : HeadlessServices({BC_ASSET_DIR}) { beatcar::registerGameComponents(registry); }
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
