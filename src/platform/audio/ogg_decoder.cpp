// The whole-clip OGG decoder: the stream read from start to end.
#include <algorithm>

#include "platform/audio/clip_decoders.h"
#include "platform/audio/ogg_stream.h"

namespace bc::audio_detail {

bool decodeOgg(std::span<const std::byte> bytes, DecodedPcm& out, std::string& error) {
  OggStream stream;
  if (!stream.open(bytes, error)) return false;
  const int channels = stream.channels();
  const auto ch = static_cast<std::size_t>(channels);
  // The limit counts frames at the stream's own rate, so the same duration gives a larger bound at
  // a higher rate.
  const auto maxFrames = static_cast<std::size_t>(kMaxSeconds * stream.sampleRate());
  // An unknown (-1) or zero total skips the reserve, and the cap keeps a very long claimed total
  // from reserving beyond the limit.
  if (const std::int64_t total = stream.totalFrames(); total > 0)
    out.samples.reserve(std::min(static_cast<std::size_t>(total), maxFrames) * ch);
  constexpr long kChunk = 4096;
  std::size_t frames = 0;
  for (;;) {
    // Room for a full chunk past what is decoded: 1000 stereo frames so far give (1000 + 4096) * 2
    // = 10192 floats.
    out.samples.resize((frames + kChunk) * ch);
    const long n = stream.read(out.samples.data() + frames * ch, kChunk, error);
    if (n < 0) return false;
    if (n == 0) break;
    frames += static_cast<std::size_t>(n);
    if (frames > maxFrames) {
      error = "longer than the 15 minute audio limit";
      return false;
    }
  }
  out.samples.resize(frames * ch);
  out.channels = channels;
  out.sampleRate = stream.sampleRate();
  return true;
}

}  // namespace bc::audio_detail
