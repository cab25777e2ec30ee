// The beat grid of an imported song: aubio's tempo tracker gives the beats and its onset detector
// the attacks; a straight line fitted through the beats, then through the attacks nearest them,
// gives one steady tempo and the time of the first beat to a few milliseconds.
//
// A steady grid suits the songs people drive to (a band with a click, anything produced on a
// computer); a song whose tempo wanders gets the grid that fits it best on average.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace songs {

struct Onset {
  double time = 0;     // seconds
  float strength = 0;  // the detector's value at the attack, relative to the song's median
};

struct BeatGrid {
  double period = 0.5;  // seconds a beat
  double first = 0;     // time of beat 0, the first beat at or after the song's start
  double seconds = 0;   // the song's length
  std::vector<Onset> onsets;
  // RMS of every kEnvelopeStep seconds of the song, relative to the song's median.
  std::vector<float> envelope;
  static constexpr double kEnvelopeStep = 0.05;

  double bpm() const { return 60.0 / period; }
  double time(double beat) const { return first + beat * period; }
  int beatCount() const;  // beats from 0 whose time lies within the song
  std::vector<double> beatTimes() const;
  // Mean of the envelope from `from` to `to` seconds.
  float energy(double from, double to) const;
  // Halves or doubles the tempo (the player's fix); the first beat stays.
  void scaleTempo(double factor);
};

// Analyses a mono song at `rate`; nullopt with a reason when no steady beat can be found.
std::optional<BeatGrid> findBeatGrid(const std::vector<float>& mono, int rate, std::string& error);

// The grid through tapped beat times (the player's tap-along): the first beat where the taps put
// it; the song's period stays unless the taps keep a tempo more than kTapTempoAgreement away from
// it, which then comes from a line through the taps. Needs four taps at least.
inline constexpr double kTapTempoAgreement = 0.04;
std::optional<BeatGrid> gridFromTaps(const BeatGrid& song, const std::vector<double>& taps);

}  // namespace songs
