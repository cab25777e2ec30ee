// Score: the game's small text music format, parsed into timed note events.
//
// A score has one tempo for the whole piece, so beat k sits at k * 60 / bpm seconds and the stage
// builder can place turns on beats from the tempo alone. Patterns hold bars of notes or drum grids,
// sections say which patterns each track loops, and the arrangement strings sections together.
// The grammar is described in tools/music/README.md.
//
// Parsing is pure (no audio, no files besides parse_score_file); every error is a ScoreError whose
// message starts with "<file>:<line>: ".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bc::music {

// A parse or validation failure; what() is "<file>:<line>: <reason>".
class ScoreError : public std::runtime_error {
 public:
  ScoreError(const std::string& file, int line, const std::string& reason);
  int line() const { return line_; }

 private:
  int line_;
};

struct Track {
  std::string name;
  int program = 0;   // General MIDI program, 0..127
  int channel = 1;   // MIDI channel 1..16; 10 plays the drum kit
  int volume = 100;  // controller 7
  int pan = 64;      // controller 10, 0 left .. 127 right
  int reverb = 40;   // controller 91
  int chorus = 0;    // controller 93
  bool drums() const { return channel == 10; }
};

struct NoteEvent {
  double beat = 0;      // start, in beats from the start of the piece
  double duration = 0;  // in beats
  int track = 0;        // index into Score::tracks
  int key = 60;         // MIDI key; C4 = 60
  int velocity = 100;   // 1..127
};

// A controller change on a track's channel (volume automation), in beats from the start.
struct ControlEvent {
  double beat = 0;
  int track = 0;
  int controller = 7;
  int value = 100;
};

// Where a section of the arrangement plays, for per-section measurements.
struct SectionMark {
  std::string name;
  int start_beat = 0;
  int beats = 0;
};

struct Score {
  double bpm = 120;
  int beats_per_bar = 4;
  double tail_seconds = 2;  // release rendered after the last bar
  double gain = 0.5;        // synth master gain
  std::vector<Track> tracks;
  std::vector<NoteEvent> notes;        // sorted by beat, then track, then key
  std::vector<ControlEvent> controls;  // sorted by beat
  std::vector<SectionMark> sections;   // in arrangement order
  int total_beats = 0;                 // length of the arrangement, whole bars

  double seconds_per_beat() const { return 60.0 / bpm; }
  double beat_seconds(double beat) const { return beat * seconds_per_beat(); }
  // Music length without the tail: the end of the last bar.
  double music_seconds() const { return beat_seconds(total_beats); }
  double rendered_seconds() const { return music_seconds() + tail_seconds; }
  // Start of every beat of the piece: total_beats values, the first 0.
  std::vector<double> beat_times() const;
};

// MIDI key of a note name such as C4 (60), F#2, Bb3, or of a General MIDI drum name such as kick,
// snare or hat. Returns -1 when the name is neither.
int note_key(std::string_view name);

Score parse_score(std::string_view text, const std::string& file_name);
// Reads and parses a file; a file that cannot be read is a ScoreError on line 0.
Score parse_score_file(const std::string& path);

}  // namespace bc::music
