// aubio's tempo tracker and onset detector, opened when a song is first analysed.
//
// aubio links the whole of FFmpeg's codec tree (over a hundred libraries), which the dynamic
// loader would otherwise map and relocate at every start of the game, import or not: about
// 40 ms before main. Opened here on first use, it costs nothing to a run that imports nothing.
#pragma once

#include <aubio/aubio.h>

#include <string>

namespace songs {

struct AubioCalls {
  decltype(&::new_fvec) newFvec;
  decltype(&::del_fvec) delFvec;
  decltype(&::new_aubio_tempo) newTempo;
  decltype(&::aubio_tempo_do) tempoDo;
  decltype(&::aubio_tempo_get_last_s) tempoLastS;
  decltype(&::aubio_tempo_get_bpm) tempoBpm;
  decltype(&::del_aubio_tempo) delTempo;
  decltype(&::new_aubio_onset) newOnset;
  decltype(&::aubio_onset_set_minioi_ms) onsetSetMinioiMs;
  decltype(&::aubio_onset_do) onsetDo;
  decltype(&::aubio_onset_get_last_s) onsetLastS;
  decltype(&::aubio_onset_get_descriptor) onsetDescriptor;
  decltype(&::del_aubio_onset) delOnset;
};

// The calls, or nullptr with the reason in `error` when the library is missing or lacks one.
// Opened once for the process (thread-safe); the library stays loaded.
const AubioCalls* aubioCalls(std::string& error);

}  // namespace songs
