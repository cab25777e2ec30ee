// The music's beat grid: the time of every beat, from the .beats file bc_score_render writes (one
// time in seconds a line) or from a tempo. Beats may be fractional: beat 10.5 lies halfway between
// beats 10 and 11.
#pragma once

#include <string>
#include <vector>

namespace stagebuilder {

class BeatTimes {
 public:
  explicit BeatTimes(std::vector<double> times) : times_(std::move(times)) {}
  static BeatTimes fromTempo(double bpm, int count);
  // Throws std::runtime_error naming the file and line of a bad entry.
  static BeatTimes load(const std::string& path);

  // Seconds of music at a (fractional) beat; beyond the last beat the last interval continues.
  double time(double beat) const;
  // Beats in the music; beats at or past this are past its last beat.
  int count() const { return static_cast<int>(times_.size()); }

 private:
  std::vector<double> times_;
};

}  // namespace stagebuilder
