// Writers for rendered audio: OGG Vorbis (libvorbisenc, VBR) for the game, 16-bit PCM WAV for
// tests and listening checks. Samples beyond [-1, 1] are clamped. Both throw std::runtime_error
// naming the path when the file cannot be written.
#pragma once

#include <string>

#include "music/synth.h"

namespace bc::music {

// quality is libvorbis' VBR scale, -0.1 .. 1.0 (0.5 is about 160 kbit/s for stereo music).
void write_ogg(const StereoAudio& audio, const std::string& path, float quality = 0.5f);
void write_wav(const StereoAudio& audio, const std::string& path);
// Decodes an OGG Vorbis file (mono is spread to both channels), so the build can measure what it
// ships.
StereoAudio read_ogg(const std::string& path);

}  // namespace bc::music
