/*
 * Turns score text into a Score in a single pass over the lines, throwing ScoreError at the first
 * problem. Parser is a small state machine: a line is read as a top-level directive, a voice of
 * the open pattern or a line of the open section. Patterns and sections are stored by name, with
 * note times relative to the pattern, and an arrange line copies them to absolute beats. Names are
 * looked up as soon as they are read, so tracks and patterns must be declared before the sections
 * that use them, and sections before they are arranged. Events are sorted once at the end.
 */
#include "music/score.h"

#include <algorithm>
#include <array>
#include <charconv>  // Required for: std::from_chars (locale-free number parsing)
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace bc::music {

// The line number is kept apart from the message, so a caller can read it without parsing what().
ScoreError::ScoreError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason), line_(line) {}

// Gives one time for each beat that starts in the piece, so the end of the last bar is left out.
// At 120 bpm the values are 0, 0.5, 1.0 and so on.
std::vector<double> Score::beat_times() const {
  std::vector<double> times(static_cast<std::size_t>(total_beats));
  for (int k = 0; k < total_beats; ++k) times[static_cast<std::size_t>(k)] = beat_seconds(k);
  return times;
}

namespace {

// General MIDI percussion keys under short names, so drum grids read like a drum machine.
struct DrumName {
  std::string_view name;
  int key;
};
// Searched from front to back by note_key, so the order is free. The names start in lower case and
// note letters in upper case, so the two cannot collide.
constexpr std::array kDrums{
    DrumName{"kick2", 35},    DrumName{"kick", 36},     DrumName{"rim", 37},
    DrumName{"snare", 38},    DrumName{"clap", 39},     DrumName{"snare2", 40},
    DrumName{"floortom", 41}, DrumName{"hat", 42},      DrumName{"lowtom", 45},
    DrumName{"pedalhat", 44}, DrumName{"openhat", 46},  DrumName{"midtom", 47},
    DrumName{"hightom", 50},  DrumName{"crash", 49},    DrumName{"ride", 51},
    DrumName{"china", 52},    DrumName{"ridebell", 53}, DrumName{"tambourine", 54},
    DrumName{"splash", 55},   DrumName{"cowbell", 56},  DrumName{"crash2", 57},
    DrumName{"cabasa", 69},   DrumName{"shaker", 70},   DrumName{"clave", 75},
    DrumName{"woodblock", 76}};

// Tolerance in beats or bars for sums of fractions such as 1/3, which doubles cannot hold exactly.
// Comparisons of positions use it instead of ==.
constexpr double kEpsilon = 1e-9;

// Rounds to the nearest integer, so a value just below a whole number, such as 3.9999999999,
// passes as well as one just above.
bool is_whole(double beats) {
  return std::abs(beats - std::round(beats)) < kEpsilon;
}

// Treats '\r' as a blank, so files with CRLF line ends parse the same as LF ones. Runs of blanks
// give no empty words, and callers rely on that when they read the first character or the word
// count. The views point into the score text and are valid only while it lives.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// '#' opens a comment only at the start of a word, so sharps such as F#4 stay notes.
std::string_view strip_comment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// The whole string must be used up, so "12x" and an empty string are refused. from_chars also
// accepts "inf" and "nan", which the isfinite test turns away before they can slip through range
// checks.
std::optional<double> parse_number(std::string_view s) {
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Like parse_number but for integers: "4.0" is refused because ".0" is left over, and a value too
// large for int comes back as an error code.
std::optional<int> parse_int(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A duration in beats: "2", "0.5" or "3/4".
std::optional<double> parse_beats(std::string_view s) {
  std::optional<double> value;
  if (const auto slash = s.find('/'); slash != std::string_view::npos) {
    const auto num = parse_number(s.substr(0, slash));
    const auto den = parse_number(s.substr(slash + 1));
    // A missing part or a zero divisor leaves value empty, so it falls into the same refusal below
    // as a bad plain number. "3/4" gives 0.75.
    if (num && den && *den != 0) value = *num / *den;
  } else {
    value = parse_number(s);
  }
  // A length must be above zero, otherwise a note would take no time and the voice would not
  // advance.
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

bool is_grid_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == '.' || c == 'x' || c == 'X' || c == 'o' || c == '|';
  });
}

// One parsed pattern: events relative to the pattern start; the length is whole bars.
struct Pattern {
  std::vector<NoteEvent> notes;  // track index unused here
  // Set when the pattern closes, from the length of its voices. Notes alone would not show it,
  // since a voice may end in rests.
  double beats = 0;
};

// Holds all state of one parse. It serves for a single run(), because run() moves the finished
// score out.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  Score run() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      const std::size_t nl = text_.find('\n', pos);
      std::string_view line =
          text_.substr(pos, nl == std::string_view::npos ? text_.npos : nl - pos);
      // Counted before the line is handled, so errors use numbers starting at 1 and blank or
      // comment lines count too.
      ++line_no_;
      line = strip_comment(line);
      handle_line(split_words(line));
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    // Reports the line that opened the block, not the last line of the file, because that is where
    // the missing 'end' can be traced from.
    if (block_ != Block::kNone) {
      throw ScoreError(file_, block_line_, "'" + block_name_ + "' has no closing 'end'");
    }
    if (!have_tempo_) fail_at(line_no_, "the score has no 'tempo'");
    // Every section has at least one bar and every bar at least one beat, so a total of zero means
    // that nothing was arranged.
    if (score_.total_beats == 0) fail_at(line_no_, "the score has no 'arrange' line");
    // The stable sort keeps controls on the same beat in the order they were placed, so the last
    // one written still takes effect last.
    std::stable_sort(score_.controls.begin(), score_.controls.end(),
                     [](const ControlEvent& a, const ControlEvent& b) { return a.beat < b.beat; });
    // Needed because place_section adds notes line by line and swing shifts some of them, so they
    // are not in time order before this.
    std::stable_sort(score_.notes.begin(), score_.notes.end(),
                     [](const NoteEvent& a, const NoteEvent& b) {
                       if (a.beat != b.beat) return a.beat < b.beat;
                       if (a.track != b.track) return a.track < b.track;
                       return a.key < b.key;
                     });
    // score_ is a member, so without the move the return would copy all the notes.
    return std::move(score_);
  }

 private:
  enum class Block { kNone, kPattern, kSection };

  struct Line {
    int track = 0;
    std::vector<std::string> sequence;  // pattern names, "-" for a silent bar
    double stretch = 1;                 // 2 for a half-time line
  };
  struct Ramp {
    int track = 0;
    int from = 100, to = 100;
  };
  struct Section {
    int bars = 0;
    std::vector<Line> lines;
    std::vector<std::pair<int, std::string>> fills;  // (track, pattern) over the last bars
    std::vector<Ramp> ramps;
    double swing = -1;  // <0: the score's
  };

  // Marked noreturn because callers use optionals and iterators straight after a failed check. It
  // must throw in every case.
  [[noreturn]] void fail(const std::string& reason) const { fail_at(line_no_, reason); }
  [[noreturn]] void fail_at(int line, const std::string& reason) const {
    throw ScoreError(file_, line, reason);
  }

  // The open block decides what a word means: 'swing' inside a section sets that section's swing,
  // at the top level the score's. Track, pattern, section and arrange directives are therefore
  // refused inside a block unless the block's own handler gives the word a meaning.
  void handle_line(const std::vector<std::string_view>& w) {
    if (w.empty()) return;
    if (block_ == Block::kPattern) return pattern_line(w);
    if (block_ == Block::kSection) return section_line(w);
    const std::string_view key = w[0];
    if (key == "tempo") {
      if (have_tempo_) fail("'tempo' is given twice; a score has one tempo");
      const double bpm = number_arg(w, "tempo");
      if (bpm < 20 || bpm > 400) fail("tempo must be between 20 and 400 bpm");
      score_.bpm = bpm;
      have_tempo_ = true;
    } else if (key == "beats_per_bar") {
      // Bar lines and voice lengths are checked against this value while a pattern is read, so
      // changing it later would invalidate patterns already accepted.
      if (!patterns_.empty()) fail("'beats_per_bar' must come before the first pattern");
      const double n = number_arg(w, "beats_per_bar");
      if (!is_whole(n) || n < 1 || n > 16)
        fail("beats_per_bar must be a whole number from 1 to 16");
      score_.beats_per_bar = static_cast<int>(n);
    } else if (key == "tail") {
      const double s = number_arg(w, "tail");
      if (s < 0 || s > 30) fail("tail must be between 0 and 30 seconds");
      score_.tail_seconds = s;
    } else if (key == "swing") {
      // Applies to sections arranged after this line that have no swing of their own. Sections
      // already placed keep their timing.
      score_swing_ = swing_arg(w);
    } else if (key == "gain") {
      const double g = number_arg(w, "gain");
      if (g <= 0 || g > 10) fail("gain must be above 0 and at most 10");
      score_.gain = g;
    } else if (key == "track") {
      track_line(w);
    } else if (key == "pattern" || key == "section") {
      open_block(w);
    } else if (key == "arrange") {
      arrange_line(w);
    } else if (key == "end") {
      fail("'end' without an open pattern or section");
    } else {
      fail("unknown directive '" + std::string(key) + "'");
    }
  }

  double swing_arg(const std::vector<std::string_view>& w) const {
    const double v = number_arg(w, "swing");
    if (v < 0 || v > 0.75) fail("swing must be between 0 and 0.75 of a sixteenth");
    return v;
  }

  double number_arg(const std::vector<std::string_view>& w, const char* what) const {
    if (w.size() != 2) fail(std::string("'") + what + "' takes one number");
    const auto v = parse_number(w[1]);
    if (!v) fail(std::string("'") + what + "' needs a number, got '" + std::string(w[1]) + "'");
    return *v;
  }

  void track_line(const std::vector<std::string_view>& w) {
    // After the word 'track' and the name come pairs of setting and value, so the count must be
    // even: "track lead program 0 channel 1" has 6 words.
    if (w.size() < 2 || w.size() % 2 != 0) {
      fail("expected 'track <name> program <n> channel <n> [volume|pan|reverb|chorus <n>]...'");
    }
    Track t;
    t.name = std::string(w[1]);
    if (track_index(t.name) >= 0) fail("track '" + t.name + "' is already declared");
    // Flags are needed because the defaults in Track are valid values themselves, so a missing
    // setting could not be told from a given one.
    bool have_program = false, have_channel = false;
    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
      const auto v = parse_int(w[i + 1]);
      const std::string field(w[i]);
      if (!v) fail("'" + field + "' needs a whole number, got '" + std::string(w[i + 1]) + "'");
      // Reads *v, so it may be called only after the test above has shown that a number was
      // parsed.
      const auto in_range = [&](int lo, int hi) {
        if (*v < lo || *v > hi) {
          fail(field + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        }
        return *v;
      };
      if (field == "program") {
        t.program = in_range(0, 127);
        have_program = true;
      } else if (field == "channel") {
        t.channel = in_range(1, 16);
        have_channel = true;
      } else if (field == "volume") {
        t.volume = in_range(0, 127);
      } else if (field == "pan") {
        t.pan = in_range(0, 127);
      } else if (field == "reverb") {
        t.reverb = in_range(0, 127);
      } else if (field == "chorus") {
        t.chorus = in_range(0, 127);
      } else {
        fail("unknown track setting '" + field + "'");
      }
    }
    if (!have_program || !have_channel)
      fail("track '" + t.name + "' needs a program and a channel");
    // Program and controllers act on a whole MIDI channel, so two tracks on one channel would
    // override each other's sound, volume and pan.
    for (const Track& other : score_.tracks) {
      if (other.channel == t.channel) {
        fail("tracks '" + other.name + "' and '" + t.name + "' share channel " +
             std::to_string(t.channel));
      }
    }
    score_.tracks.push_back(std::move(t));
  }

  // Returns the position used as NoteEvent::track, or -1 when there is no such track. Tracks are
  // only appended, so an index stays valid once given out.
  int track_index(const std::string& name) const {
    for (std::size_t i = 0; i < score_.tracks.size(); ++i) {
      if (score_.tracks[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  void open_block(const std::vector<std::string_view>& w) {
    const bool pattern = w[0] == "pattern";
    if (pattern ? w.size() != 2 : w.size() != 3) {
      fail(pattern ? "expected 'pattern <name>'" : "expected 'section <name> <bars>'");
    }
    block_name_ = std::string(w[1]);
    block_line_ = line_no_;
    if (pattern) {
      if (patterns_.count(block_name_)) fail("pattern '" + block_name_ + "' is already defined");
      block_ = Block::kPattern;
      pattern_ = Pattern{};
      // The pattern settings start afresh here, so 'vel', 'len' and 'steps' lines do not carry
      // over from the pattern before. The first voice will set the length again.
      voice_beats_.reset();
      default_velocity_ = 100;
      default_length_ = 1;
      grid_steps_ = 4;
    } else {
      if (sections_.count(block_name_)) fail("section '" + block_name_ + "' is already defined");
      const auto bars = parse_int(w[2]);
      if (!bars || *bars < 1) fail("section bars must be a whole number above 0");
      block_ = Block::kSection;
      section_ = Section{};
      section_.bars = *bars;
    }
  }

  // --- patterns: each line is a voice starting at the pattern's start ---

  void pattern_line(const std::vector<std::string_view>& w) {
    const std::string_view key = w[0];
    if (key == "end") return close_pattern(w);
    if (key == "vel") {
      const double v = number_arg(w, "vel");
      if (!is_whole(v) || v < 1 || v > 127) fail("vel must be a whole number from 1 to 127");
      // Affects only the voices below it in this pattern, since each voice reads the default when
      // it is parsed.
      default_velocity_ = static_cast<int>(v);
      return;
    }
    if (key == "len") {
      if (w.size() != 2) fail("'len' takes one duration");
      const auto d = parse_beats(w[1]);
      if (!d) fail("bad duration '" + std::string(w[1]) + "'");
      default_length_ = *d;
      return;
    }
    if (key == "steps") {
      const double s = number_arg(w, "steps");
      if (!is_whole(s) || s < 1 || s > 32) fail("steps must be a whole number from 1 to 32");
      grid_steps_ = static_cast<int>(s);
      return;
    }
    // "<note> x...x..." is a grid; anything else is a line of note tokens.
    const bool grid = w.size() >= 2 && std::all_of(w.begin() + 1, w.end(), is_grid_text) &&
                      std::any_of(w.begin() + 1, w.end(), [](std::string_view s) {
                        return s.find_first_not_of('|') != std::string_view::npos;
                      });
    // Both kinds of voice return their length in beats, and end_voice checks it against the bar
    // and the other voices. Notes are already in pattern_ by then.
    end_voice(grid ? grid_voice(w) : note_voice(w));
  }

  double grid_voice(const std::vector<std::string_view>& w) {
    // "kick@110" sets this line's velocity without a separate 'vel' line.
    std::string_view name = w[0];
    int base = default_velocity_;
    if (const auto atsign = name.find('@'); atsign != std::string_view::npos) {
      const auto v = parse_int(name.substr(atsign + 1));
      if (!v || *v < 1 || *v > 127) fail("bad velocity in '" + std::string(name) + "' (1 to 127)");
      base = *v;
      name = name.substr(0, atsign);
    }
    const int key = note_key(name);
    if (key < 0) fail("unknown note or drum '" + std::string(name) + "'");
    // With 4 steps a beat each character lasts 0.25 beat, so 16 of them fill a bar of 4 beats.
    // Positions are steps * step, not a running sum, so rounding does not build up for values such
    // as 3.
    const double step = 1.0 / grid_steps_;
    int steps = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
      for (const char c : w[i]) {
        // A bar line takes no time; it only asserts that the steps so far end on a bar.
        if (c == '|') {
          check_bar(steps * step);
          continue;
        }
        if (c != '.') {
          int vel = base;
          // With a base of 100, 'X' gives 124, 'o' gives 50 and 'x' stays at 100. The limits keep
          // the result within 1 to 127: a base of 110 gives 127 for 'X', and a base of 1 gives 1
          // for 'o', not 0.
          if (c == 'X') vel = std::min(127, base + 24);
          if (c == 'o') vel = std::max(1, base / 2);
          pattern_.notes.push_back({steps * step, step, 0, key, vel});
        }
        ++steps;
      }
    }
    return steps * step;
  }

  double note_voice(const std::vector<std::string_view>& w) {
    double at = 0;
    for (const std::string_view token : w) {
      if (token == "|") {
        check_bar(at);
        continue;
      }
      // note_token adds the notes at the current position and returns how far to move on, so
      // voices in one pattern all start at 0 and sound together.
      at += note_token(token, at);
    }
    return at;
  }

  // "<pitch>[+<pitch>...][:<beats>][@<velocity>]" or a rest "r[:<beats>]"; returns its length.
  double note_token(std::string_view token, double at) {
    const std::string text(token);
    std::string_view pitches = token;
    double length = default_length_;
    int velocity = default_velocity_;
    // The suffixes are cut from the back, velocity first and then length, so only pitches remain.
    // "C4+E4:1/2@90" becomes keys 60 and 64, both lasting 0.5 beat at velocity 90.
    if (const auto atsign = pitches.find('@'); atsign != std::string_view::npos) {
      const auto v = parse_int(pitches.substr(atsign + 1));
      if (!v || *v < 1 || *v > 127) fail("bad velocity in '" + text + "' (1 to 127)");
      velocity = *v;
      pitches = pitches.substr(0, atsign);
    }
    if (const auto colon = pitches.find(':'); colon != std::string_view::npos) {
      const auto d = parse_beats(pitches.substr(colon + 1));
      if (!d) fail("bad duration in '" + text + "'");
      length = *d;
      pitches = pitches.substr(0, colon);
    }
    if (pitches == "r") {
      // Looks at the whole token, because the velocity has already been cut from pitches.
      if (token.find('@') != std::string_view::npos) fail("a rest has no velocity: '" + text + "'");
      return length;
    }
    std::size_t start = 0;
    // All pitches of a chord start at the same beat with the same length. A stray '+' leaves an
    // empty name, which note_key does not know, so it fails.
    while (true) {
      const std::size_t plus = pitches.find('+', start);
      const std::string_view name =
          pitches.substr(start, plus == pitches.npos ? pitches.npos : plus - start);
      const int key = note_key(name);
      if (key < 0) fail("unknown note '" + std::string(name) + "' in '" + text + "'");
      pattern_.notes.push_back({at, length, 0, key, velocity});
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
    return length;
  }

  // Catches a miscounted bar where it happens, before the total length is checked. In 4/4, a bar
  // line at beat 3.5 is 0.875 bars and fails.
  void check_bar(double at) const {
    const double bars = at / score_.beats_per_bar;
    if (!is_whole(bars)) {
      std::ostringstream msg;
      msg << "bar line at beat " << at << " is not on a bar boundary (" << score_.beats_per_bar
          << " beats per bar)";
      fail(msg.str());
    }
  }

  // The first voice fixes the pattern's length, and each later voice must match it. Zero beats is
  // refused on its own, since 0 would pass as a whole number of bars and a section could never be
  // filled with it.
  void end_voice(double beats) {
    if (!voice_beats_) {
      if (beats < kEpsilon || !is_whole(beats / score_.beats_per_bar)) {
        std::ostringstream msg;
        msg << "this line lasts " << beats << " beats, not a whole number of bars ("
            << score_.beats_per_bar << " beats per bar)";
        fail(msg.str());
      }
      voice_beats_ = beats;
    } else if (std::abs(*voice_beats_ - beats) > kEpsilon) {
      std::ostringstream msg;
      msg << "this line lasts " << beats << " beats, the pattern's first line " << *voice_beats_;
      fail(msg.str());
    }
  }

  void close_pattern(const std::vector<std::string_view>& w) {
    if (w.size() != 1) fail("'end' takes nothing after it");
    if (!voice_beats_) fail("pattern '" + block_name_ + "' has no notes");
    pattern_.beats = *voice_beats_;
    // Stored only when complete, so a pattern can be found by name only after its 'end'.
    patterns_.emplace(block_name_, std::move(pattern_));
    block_ = Block::kNone;
  }

  // --- sections: "<track> <pattern>[*n] ... " looped to fill the section ---

  void section_line(const std::vector<std::string_view>& w) {
    if (w[0] == "end") {
      if (w.size() != 1) fail("'end' takes nothing after it");
      sections_.emplace(block_name_, std::move(section_));
      block_ = Block::kNone;
      return;
    }
    if (w[0] == "swing") {
      section_.swing = swing_arg(w);
      return;
    }
    if (w[0] == "fill") return fill_line(w);
    if (w[0] == "volume") return volume_line(w);
    const int track = track_index(std::string(w[0]));
    if (track < 0) fail("unknown track '" + std::string(w[0]) + "'");
    // A track has at most one looping line in a section; changes at the end of the section go
    // through 'fill' instead.
    for (const Line& l : section_.lines) {
      if (l.track == track) fail("track '" + std::string(w[0]) + "' appears twice in this section");
    }
    Line line{track, {}, 1};
    std::size_t first = 1;
    if (w.size() > 1 && w[1] == "half") {
      line.stretch = 2;
      first = 2;
    }
    if (w.size() <= first) fail("track '" + std::string(w[0]) + "' needs at least one pattern");
    double beats = 0;
    for (std::size_t i = first; i < w.size(); ++i) {
      const auto [name, times] = repeat_item(w[i]);
      double item_beats = score_.beats_per_bar;
      // 'half' doubles the pattern, so 4 beats count as 8, but a "-" remains one plain bar.
      // place_section must use the same lengths when it advances.
      if (name != "-") item_beats = pattern_named(name).beats * line.stretch;
      for (int k = 0; k < times; ++k) line.sequence.push_back(name);
      beats += item_beats * times;
    }
    const double section_beats = static_cast<double>(section_.bars) * score_.beats_per_bar;
    // The sequence has to fit a whole number of times, since place_section loops it without
    // cutting. For 8 bars of 4 beats, a sequence of 8 beats fits 4 times, while 12 beats gives
    // 2.67 and fails. beats is above zero here because every item has a length and a count of at
    // least 1.
    if (!is_whole(section_beats / beats) || beats > section_beats + kEpsilon) {
      std::ostringstream msg;
      msg << "the sequence lasts " << beats / score_.beats_per_bar << " bars, which does not fill "
          << section_.bars << " bars a whole number of times";
      fail(msg.str());
    }
    section_.lines.push_back(std::move(line));
  }

  const Pattern& pattern_named(const std::string& name) const {
    const auto it = patterns_.find(name);
    if (it == patterns_.end()) fail("unknown pattern '" + name + "'");
    return it->second;
  }

  // "fill <track> <pattern>": the pattern replaces the track's last bars of the section.
  void fill_line(const std::vector<std::string_view>& w) {
    if (w.size() != 3) fail("expected 'fill <track> <pattern>'");
    const int track = track_index(std::string(w[1]));
    if (track < 0) fail("unknown track '" + std::string(w[1]) + "'");
    const Pattern& p = pattern_named(std::string(w[2]));
    // Otherwise the fill would begin before the section and sound over the one before it.
    if (p.beats > section_.bars * score_.beats_per_bar + kEpsilon)
      fail("fill '" + std::string(w[2]) + "' is longer than the section");
    section_.fills.emplace_back(track, std::string(w[2]));
  }

  // "volume <track> <from> [<to>]": the track's volume controller, held or ramped over the section.
  void volume_line(const std::vector<std::string_view>& w) {
    if (w.size() != 3 && w.size() != 4) fail("expected 'volume <track> <from> [<to>]'");
    const int track = track_index(std::string(w[1]));
    if (track < 0) fail("unknown track '" + std::string(w[1]) + "'");
    Ramp r{track, 0, 0};
    const auto from = parse_int(w[2]);
    // Without a second value the end equals the start, which place_section takes as a held volume.
    const auto to = w.size() == 4 ? parse_int(w[3]) : from;
    if (!from || !to || *from < 0 || *from > 127 || *to < 0 || *to > 127)
      fail("volume values must be whole numbers from 0 to 127");
    r.from = *from;
    r.to = *to;
    section_.ramps.push_back(r);
  }

  // "name" or "name*3".
  std::pair<std::string, int> repeat_item(std::string_view item) const {
    // "verse*3" gives the name and 3; a bare name counts once. A count below 1 or an empty name
    // before the star is refused.
    const auto star = item.find('*');
    if (star == std::string_view::npos) return {std::string(item), 1};
    const auto n = parse_int(item.substr(star + 1));
    if (!n || *n < 1 || star == 0) fail("bad repeat '" + std::string(item) + "'");
    return {std::string(item.substr(0, star)), *n};
  }

  // --- arrangement: sections in order; several arrange lines append ---

  void arrange_line(const std::vector<std::string_view>& w) {
    if (w.size() < 2) fail("'arrange' needs at least one section");
    for (std::size_t i = 1; i < w.size(); ++i) {
      const auto [name, times] = repeat_item(w[i]);
      const auto it = sections_.find(name);
      if (it == sections_.end()) fail("unknown section '" + name + "'");
      // Each repeat is placed as a section of its own, with its own mark, swing and volume ramp.
      for (int k = 0; k < times; ++k) place_section(name, it->second);
    }
  }

  // Copies one section to the end of the piece, starting at the current total_beats. The stored
  // patterns and section stay unchanged, so they can be placed again.
  void place_section(const std::string& name, const Section& section) {
    score_.sections.push_back({name, score_.total_beats, section.bars * score_.beats_per_bar});
    const double start = score_.total_beats;
    const double length = static_cast<double>(section.bars) * score_.beats_per_bar;
    const double end = start + length;
    // A section may set swing to 0 to play straight in a swung score, so a negative value stands
    // for "not given".
    const double swing = section.swing >= 0 ? section.swing : score_swing_;
    const auto place = [&](NoteEvent n, int track) {
      // Swing: notes on the second and fourth sixteenth of a beat come late.
      const double sixteenths = (n.beat - start) * 4;
      const double whole = std::round(sixteenths);
      if (swing > 0 && std::abs(sixteenths - whole) < kEpsilon &&
          static_cast<long long>(whole) % 2 != 0)
        n.beat += swing / 4;
      n.track = track;
      score_.notes.push_back(n);
    };
    for (const Line& line : section.lines) {
      // Loop notes starting at or after this beat are dropped to make room for the fill. In a
      // section of 16 beats with a fill of 4, it is start + 12. Earlier notes keep their full
      // length even if they ring into the fill.
      double fill_from = end;
      for (const auto& [track, name] : section.fills)
        if (track == line.track) fill_from = end - patterns_.at(name).beats;
      double at = start;
      // Ends exactly at the section's end because section_line accepted only sequences that fit;
      // the margin prevents an extra round when the sums fall just short.
      while (at < end - kEpsilon) {
        for (const std::string& name : line.sequence) {
          if (name == "-") {
            at += score_.beats_per_bar;
            continue;
          }
          const Pattern& p = patterns_.at(name);
          for (NoteEvent n : p.notes) {
            n.beat = at + n.beat * line.stretch;
            n.duration *= line.stretch;
            // Compared before swing is added, so a delayed note is judged by its written position.
            if (n.beat < fill_from - kEpsilon) place(n, line.track);
          }
          at += p.beats * line.stretch;
        }
      }
    }
    for (const auto& [track, name] : section.fills) {
      const Pattern& p = patterns_.at(name);
      for (NoteEvent n : p.notes) {
        // Lines the fill up with the end of the section. It is played at its written length, even
        // when the track's own line is 'half'.
        n.beat += end - p.beats;
        place(n, track);
      }
    }
    // Volume automation: a controller value every sixteenth while it changes.
    for (const Ramp& r : section.ramps) {
      // A held volume needs one event. A ramp gets four steps a beat, so one bar of 4 beats has
      // 16.
      const int steps = r.from == r.to ? 1 : static_cast<int>(length * 4);
      int last = -1;
      for (int k = 0; k < steps; ++k) {
        // Dividing by steps - 1 makes the last step land on the end value. From 40 to 100 over 16
        // steps the value rises by 4 each time and reaches 100 at beat 3.75.
        const double along = steps > 1 ? static_cast<double>(k) / (steps - 1) : 0;
        const int value = static_cast<int>(std::lround(r.from + (r.to - r.from) * along));
        // Skips repeats, so a slow ramp adds no needless events. Starting last at -1, outside the
        // volume range, means the first value is always sent.
        if (value != last) score_.controls.push_back({start + k * 0.25, r.track, 7, value});
        last = value;
      }
    }
    // Done last, since the start and the section mark above are taken from the old total.
    score_.total_beats += section.bars * score_.beats_per_bar;
  }

  std::string_view text_;
  // A reference, like the view above it, so the caller's text and file name must outlive the
  // parser.
  const std::string& file_;
  int line_no_ = 0;
  Score score_;
  bool have_tempo_ = false;

  Block block_ = Block::kNone;
  std::string block_name_;
  int block_line_ = 0;
  Pattern pattern_;
  // Empty until the first voice of the open pattern has been read; close_pattern uses that to spot
  // a pattern without voices.
  std::optional<double> voice_beats_;
  int default_velocity_ = 100;
  double default_length_ = 1;
  int grid_steps_ = 4;
  Section section_;
  double score_swing_ = 0;

  std::map<std::string, Pattern> patterns_;
  std::map<std::string, Section> sections_;
};

}  // namespace

int note_key(std::string_view name) {
  for (const DrumName& d : kDrums) {
    if (d.name == name) return d.key;
  }
  if (name.size() < 2) return -1;
  // Semitones above C, indexed from 'A', so A and B come first although they lie at the top of the
  // octave.
  static constexpr std::array<int, 7> kSemitone{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return -1;
  int key = kSemitone[static_cast<std::size_t>(letter - 'A')];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++key;
    ++i;
  } else if (name[i] == 'b') {
    --key;
    ++i;
  }
  // The rest must be a whole number, so "C#" with no octave fails here on an empty string.
  const auto octave = parse_int(name.substr(i));
  if (!octave || *octave < -1 || *octave > 9) return -1;
  // Octave -1 starts at key 0, hence the +1: C4 is 0 + 5 * 12 = 60 and Bb3 is 11 - 1 + 48 = 58.
  // The last test is still needed at the edges, since G9 is 127 but A9 would be 129 and Cb-1 would
  // be -1.
  key += (*octave + 1) * 12;
  return key >= 0 && key <= 127 ? key : -1;
}

Score parse_score(std::string_view text, const std::string& file_name) {
  // The parser is a temporary that ends with this statement, so its references to the arguments do
  // not outlive them.
  return Parser(text, file_name).run();
}

Score parse_score_file(const std::string& path) {
  // Binary mode leaves line ends as they are; split_words deals with any '\r'.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScoreError(path, 0, "cannot read the file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // The temporary string lives until the call returns, long enough for the views into it, and
  // Score keeps its names as strings of its own. An empty file gets this far and fails for want of
  // a tempo.
  return parse_score(buffer.str(), path);
}

}  // namespace bc::music
