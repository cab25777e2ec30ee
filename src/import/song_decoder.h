// Decoding an imported music file: OGG, WAV and FLAC through libsndfile, MP3 through libmpg123.
//
// The format is told from the bytes (libsndfile's own probing, then an ID3 tag or an MPEG frame
// sync at the start for MP3), never from the name. Every bound of song_limits.h is checked while
// decoding, so a header that lies about its length cannot make it run away. Runs inside the
// decode child (isolated_decode.h); the game process never calls it on outside bytes itself.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace songs {

struct DecodedSong {
  std::vector<float> samples;  // interleaved, at most two channels (more are folded into two)
  int channels = 0;
  int rate = 0;
  double seconds() const {
    return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0;
  }
};

// False with a one-line reason (in English, for the player) when the bytes are not a song we
// can read.
bool decodeSong(std::span<const std::byte> bytes, DecodedSong& out, std::string& error);

// The song at `rate` (libsamplerate), channels kept.
std::vector<float> resampleTo(const DecodedSong& song, int rate);

}  // namespace songs
