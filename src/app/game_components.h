// Where the game meets the executable: its scene classes, its start options and its report.
// Each game folder offers a register function; this file calls them all.
#pragma once

#include <future>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "platform/scene/registry.h"
#include "select/DirectStageStart.h"

namespace bc {
class Engine;
class SceneManager;
struct Services;
}  // namespace bc

namespace beatcar {

void registerGameComponents(bc::ComponentRegistry& registry);
// Starts reading what a start with these options needs from the home scene's file, on another
// thread (the first scene is parsed meanwhile).
std::future<HomeListsRead> readStartLists(const Options& options, const bc::SceneManager& scenes);
// Applies --scene / --mode / --checkpoint to the shared state (and, for a carousel stage opened
// directly, seeds the store as the home scene would, from `homeLists`) before the first scene
// exists.
void applyStartOptions(const Options& options, const bc::Services& services,
                       std::future<HomeListsRead> homeLists);
// Puts every process-wide static of the game back to its process-start value: the shared state,
// the loading scene's next scene, the award lists, the last result, the spectrum levels and the
// follow camera's smoothing. Tests and benchmarks that run many scenes in one process call it.
void restoreGameStatics();
// Adds the game's keys (the run, the shared state, the records) to the JSON report.
void addGameReport(nlohmann::json& report, const bc::Services& services);

}  // namespace beatcar
