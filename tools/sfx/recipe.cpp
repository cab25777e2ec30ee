/*
 * Parses the line-based text of a sound effect into a Recipe of tones, checking ranges as it goes.
 * parseRecipeFile reads the text and hands it to parseRecipe, which splits each line into words
 * and dispatches on the first one. Tone and notes lines share readOptions, which writes option
 * values straight into a Tone and then validates the result. The first problem stops the parse
 * with a RecipeError carrying the file and line. transpose works on a finished Recipe, after
 * parsing.
 */
#include "sfx/recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace bc::sfx {

namespace {

// A '#' starts a comment only at the beginning of a word, so the sharp in "C#5" survives while "#
// lead" ends the line.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) {
    if (w[0] == '#') break;
    out.push_back(w);
  }
  return out;
}

// Succeeds only when the entire word is one finite number: "1.5x", "inf" and an empty word fail.
// On failure out may already have been overwritten, so callers must not use it.
bool number(std::string_view w, double& out) {
  const char* end = w.data() + w.size();
  const auto [ptr, ec] = std::from_chars(w.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

Wave waveOf(const std::string& w, const std::string& file, int line) {
  static const std::map<std::string, Wave> kWaves{{"sine", Wave::Sine},
                                                  {"triangle", Wave::Triangle},
                                                  {"square", Wave::Square},
                                                  {"saw", Wave::Saw},
                                                  {"noise", Wave::Noise}};
  const auto it = kWaves.find(w);
  if (it == kWaves.end()) throw RecipeError(file, line, "unknown wave '" + w + "'");
  return it->second;
}

// Reads the "key value" options that follow a tone or notes line into `t`. Options a line does
// not know are errors, so a typo never silently falls back to a default.
void readOptions(const std::vector<std::string>& w, std::size_t from, Tone& t,
                 std::map<std::string, double*> extra, const std::string& file, int line) {
  // Maps each option name to the field it fills, so the loop below needs no branch per option.
  // Callers add names of their own through extra; the pointers must stay valid for the whole call.
  std::map<std::string, double*> opts{{"at", &t.start},          {"for", &t.length},
                                      {"vol", &t.volume},        {"attack", &t.attack},
                                      {"decay", &t.decay},       {"lowpass", &t.lowpass},
                                      {"highpass", &t.highpass}, {"pan", &t.pan}};
  opts.merge(extra);
  for (std::size_t i = from; i < w.size(); i += 2) {
    // These two are handled apart because they accept note names as well as numbers. "pitch" sets
    // both ends and "to" only the end, so order matters: "pitch 440 to 880" glides, while "to 880
    // pitch 440" holds 440.
    if (w[i] == "pitch" || w[i] == "to") {
      if (i + 1 >= w.size()) throw RecipeError(file, line, "'" + w[i] + "' needs a value");
      const double hz = pitchOf(w[i + 1]);
      if (!(hz > 0)) throw RecipeError(file, line, "bad pitch '" + w[i + 1] + "'");
      if (w[i] == "pitch")
        t.pitch = t.pitchEnd = hz;
      else
        t.pitchEnd = hz;
      continue;
    }
    const auto it = opts.find(w[i]);
    if (it == opts.end()) throw RecipeError(file, line, "unknown option '" + w[i] + "'");
    if (i + 1 >= w.size() || !number(w[i + 1], *it->second))
      throw RecipeError(file, line, "'" + w[i] + "' needs a number");
  }
  // The checks run after all options are read, so they cover the final values whatever order the
  // options came in.
  if (!(t.length > 0 && t.length <= 10)) throw RecipeError(file, line, "'for' must be 0..10 s");
  if (t.start < 0) throw RecipeError(file, line, "'at' must not be negative");
  if (t.volume < 0 || t.volume > 1) throw RecipeError(file, line, "'vol' must be 0..1");
  if (t.attack < 0 || t.decay < 0 || t.lowpass < 0 || t.highpass < 0)
    throw RecipeError(file, line, "times and corners must not be negative");
  if (t.pan < -1 || t.pan > 1) throw RecipeError(file, line, "'pan' must be -1..1");
}

}  // namespace

RecipeError::RecipeError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason) {}

// Takes the latest end over all tones, since they may overlap and need not be listed in time
// order.
double Recipe::seconds() const {
  double end = 0;
  for (const Tone& t : tones) end = std::max(end, t.start + t.length);
  return end + tail;
}

double pitchOf(std::string_view w) {
  double hz = 0;
  if (number(w, hz)) return hz > 0 ? hz : -1;
  if (w.size() < 2) return -1;
  // Semitones above C, indexed by letter from A. Octaves change at C, so A is 9 and B is 11.
  static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = w[0];
  if (letter < 'A' || letter > 'G') return -1;
  int semi = kSemis[letter - 'A'];
  std::size_t i = 1;
  if (w[i] == '#')
    ++semi, ++i;
  else if (w[i] == 'b')
    --semi, ++i;
  int octave = 0;
  const auto [ptr, ec] = std::from_chars(w.data() + i, w.data() + w.size(), octave);
  if (ec != std::errc() || ptr != w.data() + w.size() || octave < 0 || octave > 9) return -1;
  // Octave 4 starts at MIDI note 60 and A4 is 69. "C#5" gives 6 * 12 + 1 = 73, four semitones
  // above A4, or about 554.4 Hz. "Cb4" gives 59, the same note as B3.
  const int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Recipe parseRecipe(std::string_view text, const std::string& file) {
  Recipe r;
  std::istringstream in{std::string(text)};
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, so error messages match the line numbers an editor
    // shows.
    ++line;
    const std::vector<std::string> w = words(raw);
    if (w.empty()) continue;
    if (w[0] == "peak" || w[0] == "tail") {
      double v = 0;
      if (w.size() != 2 || !number(w[1], v))
        throw RecipeError(file, line, w[0] + " needs a number");
      if (w[0] == "peak") {
        if (v > -0.1 || v < -40) throw RecipeError(file, line, "peak must be -40..-0.1 dBFS");
        r.peakDb = v;
      } else {
        if (v < 0 || v > 2) throw RecipeError(file, line, "tail must be 0..2 s");
        r.tail = v;
      }
    } else if (w[0] == "tone") {
      if (w.size() < 2) throw RecipeError(file, line, "tone needs a wave");
      Tone t;
      t.wave = waveOf(w[1], file, line);
      readOptions(w, 2, t, {}, file, line);
      r.tones.push_back(t);
    } else if (w[0] == "notes") {
      // notes WAVE N1 N2 ... [options]: one tone per note, `step` seconds apart from `at`.
      if (w.size() < 3) throw RecipeError(file, line, "notes needs a wave and notes");
      Tone t;
      t.wave = waveOf(w[1], file, line);
      std::size_t i = 2;
      std::vector<double> pitches;
      // Notes end at the first word that is not a pitch, normally an option name. A bare positive
      // number counts as a note in Hz.
      for (; i < w.size() && pitchOf(w[i]) > 0; ++i) pitches.push_back(pitchOf(w[i]));
      if (pitches.empty()) throw RecipeError(file, line, "notes needs at least one note");
      double step = 0.1;
      readOptions(w, i, t, {{"step", &step}}, file, line);
      if (!(step >= 0)) throw RecipeError(file, line, "'step' must not be negative");
      for (std::size_t k = 0; k < pitches.size(); ++k) {
        // Every note copies the shared options, then gets its own start and pitch. With "at 0.2
        // step 0.1" the third note starts at 0.4 s. The pitch assignment replaces both ends, so
        // these notes do not glide.
        Tone n = t;
        n.start = t.start + step * static_cast<double>(k);
        n.pitch = n.pitchEnd = pitches[k];
        r.tones.push_back(n);
      }
    } else {
      throw RecipeError(file, line, "unknown line '" + w[0] + "'");
    }
  }
  if (r.tones.empty()) throw RecipeError(file, line, "a recipe needs at least one tone");
  return r;
}

void transpose(Recipe& recipe, int semitones) {
  // Twelve semitones give a ratio of 2. Scaling both ends by the same factor keeps the interval of
  // a glide unchanged.
  const double ratio = std::pow(2.0, semitones / 12.0);
  for (Tone& t : recipe.tones) {
    t.pitch *= ratio;
    t.pitchEnd *= ratio;
  }
}

Recipe parseRecipeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path, 0, "cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  return parseRecipe(text.str(), path);
}

}  // namespace bc::sfx
