#include "app/game_components.h"

// Game folders' registration headers are included here, one line each.

namespace beatcar {

void registerGameComponents(bc::ComponentRegistry& registry) {
  (void)registry;
  // One call per game folder, e.g. registerRunComponents(registry);
}

void applyStartOptions(const Options& options) { (void)options; }

void addGameReport(nlohmann::json& report, const bc::Services& services) {
  (void)report;
  (void)services;
}

}  // namespace beatcar
