// Private to the audio module: the file decoders behind AudioClip::decode.
//
// Each decoder turns the bytes of a whole file into interleaved float PCM at the file's own rate
// (AudioClip resamples afterwards). They check every length against the bytes they were given and
// report a one-line reason on failure; they never read outside `bytes`.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace bc::audio_detail {

// Bounds shared by the decoders so a hostile header cannot make us reserve gigabytes.
inline constexpr int kMinSourceRate = 1000;
inline constexpr int kMaxSourceRate = 384000;
inline constexpr double kMaxSeconds = 15 * 60;

struct DecodedPcm {
  std::vector<float> samples;  // interleaved
  int channels = 0;
  int sampleRate = 0;
};

bool looksLikeWav(std::span<const std::byte> bytes);
bool looksLikeOgg(std::span<const std::byte> bytes);

bool decodeWav(std::span<const std::byte> bytes, DecodedPcm& out, std::string& error);
bool decodeOgg(std::span<const std::byte> bytes, DecodedPcm& out, std::string& error);

}  // namespace bc::audio_detail
