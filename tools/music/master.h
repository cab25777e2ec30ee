// Mastering of a rendered track: loudness to a target (EBU R128 integrated, measured with
// libebur128), then a look-ahead peak limiter so the true peak stays under a ceiling, repeated
// until both hold (limiting lowers the loudness a little, so gain and limiter take turns).
//
// measure() reports what a listener gets: integrated loudness, true peak (4x oversampled, by
// libebur128), loudness range, and the share of energy above 2 kHz (a second-order high-pass)
// against the full band, a rough "brightness" figure.
#pragma once

#include <string>
#include <vector>

#include "music/synth.h"

namespace bc::music {

struct Loudness {
  double integratedLufs = -70;
  double truePeakDbtp = -70;
  double rangeLu = 0;
  double highBandDb = -70;  // energy above 2 kHz relative to the whole band, in dB
};

Loudness measure(const StereoAudio& audio);

// The figures of every section of the score's arrangement, measured on its stretch of the audio.
struct SectionLoudness {
  std::string name;
  double startSeconds = 0;
  Loudness loudness;
};
std::vector<SectionLoudness> measureSections(const StereoAudio& audio, const Score& score);

struct MasterTarget {
  double lufs = -14;
  double truePeakDbtp = -1.5;  // under -1 with room for the encoder's overshoot
};

// Masters in place and returns the figures of the result.
Loudness master(StereoAudio& audio, const MasterTarget& target = {});

// The figures as a small JSON object, with a "sections" list when sections are given.
std::string loudnessJson(const Loudness& l, const std::vector<SectionLoudness>& sections = {});

}  // namespace bc::music
