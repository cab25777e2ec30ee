// What an imported song may be: the bounds every step of the import checks against.
#pragma once

#include <cstddef>

namespace songs {

// A file above this is refused before a byte is decoded.
inline constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;
// Playable length of a song.
inline constexpr double kMinSeconds = 30;
inline constexpr double kMaxSeconds = 10 * 60;
// A decoder that keeps going past this much sound is stopped (a header may lie about the length).
inline constexpr double kMaxDecodeSeconds = kMaxSeconds + 5;
inline constexpr int kMinRate = 8000;
inline constexpr int kMaxRate = 192000;
inline constexpr int kMaxChannels = 8;
// The game's rate: the copy in the data dir is written at it, so it is resampled once.
inline constexpr int kGameRate = 48000;

}  // namespace songs
