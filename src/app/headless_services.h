// HeadlessServices: what a headless run stands on, all of it in memory: a log that does not echo,
// preferences in memory, the local clock, the input state, the scene manager, assets from the
// given roots, a registry of the platform's classes, and the mixer on the simulated audio device
// (it plays by the frame time) with the run clock that follows its music. The engine is made on
// demand (startEngine), so a user can change the services first.
//
// For tests, benchmarks and fuzzers; the executable sets up its own from the command line. A
// user that adds services of its own (HTTP, ads, a UI system) declares them before this, so the
// engine and its world go before them.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/app/engine.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/run_clock.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/object/services.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/clock.h"

namespace beatcar {

class HeadlessServices {
 public:
  explicit HeadlessServices(std::vector<std::filesystem::path> assetRoots);
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  // The game as it ships: its classes too, its scene folders (the assets' scenes, the built
  // stages), and pictures and audio clips decoded when loaded.
  void addShippedGame(const std::filesystem::path& assetDir,
                      const std::filesystem::path& generatedDir);
  // The engine on these services, its audio pumped by the frame time; made at the first call.
  bc::Engine& startEngine();

  bc::Log log;
  bc::MemoryPrefs prefs;
  bc::Clock clock;
  bc::InputState input;
  bc::SceneManager scenes;
  bc::Assets assets;
  bc::ComponentRegistry registry;
  bc::Services services;
  bc::Mixer mixer;
  bc::RunClock runClock{&mixer};
  std::unique_ptr<bc::AudioDevice> audio = bc::makeSimulatedAudioDevice(mixer);
  std::unique_ptr<bc::Engine> engine;
};

}  // namespace beatcar
