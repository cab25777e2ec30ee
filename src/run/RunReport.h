// The run's part of the JSON report at exit.
#pragma once

#include <nlohmann/json.hpp>

// Writes, when a stage's runner exists: "music_position" and "clip_length" (seconds, from the
// runner's music) and "stars_in_scene" (star markers the stage held when the runner was created,
// collected or not), "ghost" (a ghost car drives the stage's best run), "result_note" (the
// success page's comparison with that run), and "timing": {"turns", "errors_ms" (each turn's error,
// early < 0), "mean_ms", "worst_ms" (the error of largest size, with its sign)}. Writes nothing
// outside a stage.
void addRunReport(nlohmann::json& report);
