// Offline rendering of a parsed score with FluidSynth and a General MIDI soundfont.
//
// No audio driver is opened: blocks are pulled with fluid_synth_write_float between events, so the
// output is the same on every machine with the same soundfont. Beat 0 is sample 0 (no lead-in);
// events land on FluidSynth's 64-frame internal blocks, so a note may start up to 1.4 ms late at
// 48 kHz. Drum hits get no note-off: kit samples ring out by themselves, as on a drum machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "music/score.h"

namespace bc::music {

struct StereoAudio {
  int sample_rate = 48000;
  std::vector<float> left;
  std::vector<float> right;

  std::size_t frames() const { return left.size(); }
  double seconds() const { return static_cast<double>(frames()) / sample_rate; }
  float peak() const;  // largest absolute sample of both channels
};

// The first General MIDI soundfont found among the Debian packages' install paths (FluidR3_GM,
// TimGM6mb, the default-GM alternative), or "" when none is installed.
std::string default_soundfont();

// Renders score.rendered_seconds() of audio. Throws std::runtime_error when the soundfont cannot
// be loaded or the synth cannot be created.
StereoAudio render_score(const Score& score, const std::string& soundfont_path,
                         int sample_rate = 48000);

}  // namespace bc::music
