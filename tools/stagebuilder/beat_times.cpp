/*
 * Builds the beat grid from a tempo or a file, then maps a fractional beat to seconds. The index
 * into times_ is the beat number. time() needs at least two entries, which load() enforces.
 */
#include "stagebuilder/beat_times.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace stagebuilder {

BeatTimes BeatTimes::fromTempo(double bpm, int count) {
  std::vector<double> t(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) t[static_cast<size_t>(i)] = i * 60.0 / bpm;
  return BeatTimes(std::move(t));
}

BeatTimes BeatTimes::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::vector<double> t;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    size_t used = 0;
    double v = 0;
    try {
      v = std::stod(line, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // std::stod stops at the first character it cannot use and also accepts inf and nan, so the
    // rest of the line and the value are checked here.
    if (used == 0 || line.find_first_not_of(" \t\r", used) != std::string::npos ||
        !std::isfinite(v) || (!t.empty() && v <= t.back()))
      throw std::runtime_error(path + ":" + std::to_string(n) +
                               ": expected a beat time in seconds, later than the one before");
    t.push_back(v);
  }
  if (t.size() < 2) throw std::runtime_error(path + ": needs at least two beats");
  return BeatTimes(std::move(t));
}

double BeatTimes::time(double beat) const {
  const int n = count();
  const double last = times_[static_cast<size_t>(n - 1)];
  const double step = last - times_[static_cast<size_t>(n - 2)];
  // With times 0, 0.5 and 1.0, beat 4 gives 1.0 + (4 - 2) * 0.5 = 2.0, and beat 1.5 gives 0.75
  // below.
  if (beat >= n - 1) return last + (beat - (n - 1)) * step;
  if (beat <= 0) return times_[0] + beat * (times_[1] - times_[0]);
  const auto i = static_cast<size_t>(std::floor(beat));
  const double f = beat - static_cast<double>(i);
  return times_[i] + f * (times_[i + 1] - times_[i]);
}

}  // namespace stagebuilder
