// Where the game meets the executable: its scene classes, its start options and its report.
// Each game folder offers a register function; this file calls them all.
#pragma once

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "platform/scene/registry.h"

namespace bc {
class Engine;
struct Services;
}  // namespace bc

namespace beatcar {

void registerGameComponents(bc::ComponentRegistry& registry);
// Applies --scene / --mode / --checkpoint to the shared state (and, for a carousel stage opened
// directly, seeds the store as the home scene would) before the first scene exists.
void applyStartOptions(const Options& options, const bc::Services& services);
// Adds the game's keys (the run, the shared state, the records) to the JSON report.
void addGameReport(nlohmann::json& report, const bc::Services& services);

}  // namespace beatcar
