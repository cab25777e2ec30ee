// A replay: what one run's player did, as music times, and how the run ended.
//
// A JSON file (format in the README, "Replays"):
//
//   {"beatcar_replay": 1, "version": "0.9.0", "stage": "Stage1", "stage_hash": "9f...",
//    "mode": "normal", "checkpoint": 0, "speed": 100, "offset_ms": 0, "car": 0,
//    "events": [[12.3456789, "tap"], [20.5, "press"], [24.5, "release"]],
//    "turns": [[12.3457, 0.4]], "path": [[12.3457, x, y, z], ...],
//    "end": {"result": "success", "rate": 100, "stars": 3, "mean_abs_error_ms": 0.0,
//            "time": 96.2, "position": [x, y, z]}}
//
// An event's time is the music position (seconds, timing offset included) at which it happened;
// the tap that starts the run is no event. "turns" holds each turn played: its time on the
// track (no offset) and the tap's error in ms; "path" where the runner was at track times (run
// time less the offset; every tenth of a second and at each turn), for a ghost to drive. "end" is
// the run's result and where the runner stood at the music time the run ended. readReplay()
// refuses, with a reason, anything else.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class EventKind { Tap, Press, Release };

struct Event {
  double time = 0;  // music seconds
  EventKind kind = EventKind::Tap;
};

struct RunEnd {
  std::string result;  // "success" or "fail"
  int rate = 0;
  int stars = 0;
  double meanAbsErrorMs = 0;
  double time = 0;  // the run clock at the end: the music position, or past its end later
  std::array<double, 3> position{0, 0, 0};
};

struct Replay {
  std::string version, stage, stageHash, mode = "normal";
  int checkpoint = 0;
  int speed = 100;  // percent of the music's speed
  int offsetMs = 0;
  int car = 0;
  std::vector<Event> events;
  std::vector<std::array<double, 2>> turns;  // [track time, error ms]
  std::vector<std::array<double, 4>> path;   // [track time, x, y, z], in time order
  RunEnd end;

  bool finished() const { return end.result == "success"; }
};

std::string replayText(const Replay& r);
std::optional<Replay> readReplay(std::string_view text, std::string& error);
std::optional<Replay> loadReplay(const std::filesystem::path& file, std::string& error);

// Writes to "<file>.tmp" beside it, flushes it to the disk and renames it over `file`: a kill
// at any moment leaves either the old file or the new one.
bool writeReplay(const std::filesystem::path& file, const Replay& r, std::string& error);

// True when `a` is the better finished run: more stars, then a higher rate, then a lower mean
// absolute timing error. An unfinished run is never better than a finished one.
bool betterRun(const Replay& a, const Replay& b);

// A short fingerprint of a stage file's bytes (FNV-1a, 16 hex digits).
std::string fingerprint(std::string_view bytes);
// The same from the bytes' bc::sourceDigest, which the scene loader takes as it reads a stage.
std::string fingerprintOf(std::uint64_t digest);

// Why `r` cannot be played by this build on this stage (another version, a stage that changed),
// or empty when it can.
std::string refusal(const Replay& r, std::string_view version, std::string_view stageHash);

// Where a run that followed `path` stood at run time `t` (held at its ends), and its heading as
// a yaw in degrees (0 along +z, 90 along +x); nothing for an empty path.
struct PathPoint {
  std::array<double, 3> position;
  double yaw;
};
std::optional<PathPoint> pathAt(const std::vector<std::array<double, 4>>& path, double t);

// Test hook, called between writing the temporary file and renaming it (the crash tests stop
// the process there).
struct WriteHook {
  static inline void (*beforeRename)(const std::filesystem::path& tmp) = nullptr;
};

}  // namespace replay
