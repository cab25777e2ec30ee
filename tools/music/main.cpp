// bc_score_render: turns a .score file into the game's music (OGG Vorbis, 48 kHz stereo) and its
// beat grid, at build time. See tools/music/README.md for the score format.
//
//   bc_score_render SCORE [-o OUT.ogg] [--wav OUT.wav] [--beats OUT.beats] [--soundfont SF2]
//
// Exits 1 with "<file>:<line>: <reason>" when the score is malformed.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "music/encode.h"
#include "music/master.h"
#include "music/score.h"
#include "music/synth.h"

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so an interrupted build never leaves a truncated file
// that looks up to date.
void publish(const std::string& path, const std::function<void(const std::string&)>& write) {
  // An empty path means this output was not asked for, so callers can pass each option on without
  // testing it.
  if (path.empty()) return;
  const std::string partial = path + ".partial";
  try {
    write(partial);
  } catch (...) {
    // The overload taking an error code does not throw, so a failed clean-up cannot replace the
    // exception that explains what went wrong.
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
  // Reached only when the writer has returned normally. The writer must have closed its file by
  // then. The temporary name lies in the same folder, so the rename stays within one file system.
  fs::rename(partial, path);
}

void write_beats(const bc::music::Score& score, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  // Room for 24 digits before the decimal point, six after it, the newline and the terminator.
  // Half a second is written as 0.500000.
  char line[32];
  for (const double t : score.beat_times()) {
    std::snprintf(line, sizeof line, "%.6f\n", t);
    out << line;
  }
  out.close();
  if (!out) throw std::runtime_error("error while writing " + path);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Render a Beatcar music score to audio with FluidSynth"};
  std::string score_path, ogg_path, wav_path, beats_path, loudness_path;
  bool raw = false;
  // Set before parsing, so --soundfont overrides it. It may be empty, which matters only once
  // audio has to be rendered.
  std::string soundfont = bc::music::default_soundfont();
  float quality = 0.5f;
  app.add_option("score", score_path, "score file")->required();
  app.add_option("-o,--ogg", ogg_path, "write OGG Vorbis here");
  app.add_option("--wav", wav_path, "write 16-bit WAV here");
  app.add_option("--beats", beats_path, "write the time of every beat here, one per line (s)");
  app.add_option("--loudness", loudness_path,
                 "write the measured loudness of the OGG here (JSON; needs -o)");
  app.add_flag("--no-master", raw, "skip the loudness mastering (gain and limiter)");
  app.add_option("--soundfont", soundfont, "General MIDI soundfont (.sf2)");
  app.add_option("--quality", quality, "Vorbis VBR quality")->check(CLI::Range(-0.1f, 1.0f));
  // This macro returns from main by itself on a bad option or on --help.
  CLI11_PARSE(app, argc, argv);

  // --loudness does not count as an output here, because it measures the OGG and so cannot stand
  // on its own.
  if (ogg_path.empty() && wav_path.empty() && beats_path.empty()) {
    std::cerr << "bc_score_render: nothing to write; give -o, --wav or --beats\n";
    return 2;
  }
  try {
    const bc::music::Score score = bc::music::parse_score_file(score_path);
    // The beat grid comes from the score alone, so it is written before the soundfont check. A run
    // that asks just for beats needs no soundfont and renders nothing.
    publish(beats_path, [&](const std::string& p) { write_beats(score, p); });
    if (ogg_path.empty() && wav_path.empty()) return 0;

    if (soundfont.empty()) {
      std::cerr << "bc_score_render: no General MIDI soundfont found; install fluid-soundfont-gm "
                   "or pass --soundfont\n";
      return 1;
    }
    bc::music::StereoAudio audio = bc::music::render_score(score, soundfont);
    // Mastering changes the audio in place, so the OGG, the WAV and the peak printed at the end
    // all reflect it unless --no-master is given.
    if (!raw) bc::music::master(audio);
    publish(ogg_path, [&](const std::string& p) { bc::music::write_ogg(audio, p, quality); });
    publish(wav_path, [&](const std::string& p) { bc::music::write_wav(audio, p); });
    // The OGG is read back from its final path, so this step has to come after it was published.
    if (!loudness_path.empty() && !ogg_path.empty()) {
      // Measured on the decoded OGG: what the game plays, encoder overshoot included.
      const bc::music::StereoAudio decoded = bc::music::read_ogg(ogg_path);
      const bc::music::Loudness shipped = bc::music::measure(decoded);
      const auto sections = bc::music::measureSections(decoded, score);
      publish(loudness_path, [&](const std::string& p) {
        std::ofstream out(p, std::ios::trunc);
        out << bc::music::loudnessJson(shipped, sections);
        if (!out) throw std::runtime_error("cannot write " + p);
      });
      std::printf("%s: %.1f LUFS, true peak %.1f dBTP, range %.1f LU, above 2 kHz %.1f dB\n",
                  ogg_path.c_str(), shipped.integratedLufs, shipped.truePeakDbtp, shipped.rangeLu,
                  shipped.highBandDb);
    }

    const float peak = audio.peak();
    // A peak of 0.5 prints as -6.0 dBFS, and silence prints as minus infinity.
    const double peak_db = peak > 0 ? 20 * std::log10(peak) : -INFINITY;
    std::printf("%s: %g bpm, %d beats, %.2f s of music + %.2f s tail, peak %.1f dBFS\n",
                score_path.c_str(), score.bpm, score.total_beats, score.music_seconds(),
                score.tail_seconds, peak_db);
    // Clipping is only a warning: the files are already written, with the excess clamped, and the
    // exit code stays 0.
    if (peak >= 1.0f) {
      std::fprintf(stderr, "%s: warning: the mix clips (peak %.2f); lower 'gain'\n",
                   score_path.c_str(), peak);
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
