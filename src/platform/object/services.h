// The process-wide services a scene's objects reach through their host.
//
// The app creates each service once at start-up (choosing real or headless back-ends) and hands
// this table to every World it loads.
//
// prefs, clock and scenes are never null: every scene has them, the Engine refuses a table
// without them, and code reads them without a check. The others may be null when a back-end is
// absent (tests); the behaviours that need one say so.
#pragma once

namespace bc {

class Log;
class Prefs;
class Clock;
struct InputState;
class SceneManager;
class Assets;
class Mixer;
class RunClock;
class SoundEffects;
class Http;
class AdsService;
class Ui;
struct Config;
class Languages;

struct Services {
  Log* log = nullptr;
  Prefs* prefs = nullptr;
  Clock* clock = nullptr;
  const InputState* input = nullptr;
  SceneManager* scenes = nullptr;
  Assets* assets = nullptr;
  Mixer* mixer = nullptr;
  RunClock* runClock = nullptr;     // what a run advances by (the music while it plays)
  SoundEffects* effects = nullptr;  // short named sounds on the effects bus
  Http* http = nullptr;
  AdsService* ads = nullptr;
  const Config* config = nullptr;
  Languages* languages = nullptr;  // what the UI draws texts in
};

}  // namespace bc
