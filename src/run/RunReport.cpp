/*
 * Copies the live runner's figures into the caller's JSON object and condenses its turn errors
 * into a count, a list, a mean and a worst case. It only reads the runner.
 */
#include "run/RunReport.h"

#include <cmath>

#include "run/MainLine.h"

void addRunReport(nlohmann::json& report) {
  const MainLine* runner = MainLine::instance;
  if (!runner) return;
  report["music_position"] = runner->musicPosition();
  report["clip_length"] = runner->StartAudio ? runner->StartAudio->clipLength() : 0.0f;
  report["stars_in_scene"] = runner->starsInScene();
  report["ghost"] = runner->ghost() != nullptr;
  report["result_note"] = runner->resultNote();
  nlohmann::json errors = nlohmann::json::array();
  double sum = 0, worst = 0;
  for (const float e : runner->turnErrors()) {
    // Seconds become milliseconds with two decimals: 0.01234 gives 1234, then 12.34.
    const double ms = std::round(static_cast<double>(e) * 1e5) / 100 + 0.0;  // no "-0"
    errors.push_back(ms);
    sum += ms;
    // The strict comparison keeps the earlier of two equally large errors.
    if (std::abs(ms) > std::abs(worst)) worst = ms;
  }
  const auto n = errors.size();
  report["timing"] = {{"turns", n},
                      {"errors_ms", errors},
                      {"mean_ms", n ? std::round(sum / n * 100) / 100 : 0.0},
                      {"worst_ms", worst}};
}
