// WAV (RIFF/WAVE) reader. Only the chunk walk and two sample formats are needed, so it is written
// here rather than pulled in: every offset is checked against the buffer before it is read.
#include <cmath>
#include <cstdint>
#include <cstring>  // Required for: memcpy() of float samples

#include "platform/audio/clip_decoders.h"

namespace bc::audio_detail {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t u16(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                    std::to_integer<unsigned>(b[at + 1]) << 8);
}

std::uint32_t u32(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

bool tagIs(std::span<const std::byte> b, std::size_t at, const char (&tag)[5]) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Chunk ids come from the file: show them, but never raw control bytes.
std::string chunkName(std::span<const std::byte> b, std::size_t at) {
  std::string name(4, '?');
  for (std::size_t i = 0; i < 4; ++i) {
    const auto c = std::to_integer<unsigned char>(b[at + i]);
    if (c >= 0x20 && c < 0x7F) name[i] = static_cast<char>(c);
  }
  return name;
}

struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bits = 0;
};

bool readFormat(std::span<const std::byte> body, Format& f, std::string& error) {
  if (body.size() < 16) {
    error = "fmt chunk is " + std::to_string(body.size()) + " bytes, needs at least 16";
    return false;
  }
  f.tag = u16(body, 0);
  f.channels = u16(body, 2);
  f.rate = u32(body, 4);
  f.blockAlign = u16(body, 12);
  f.bits = u16(body, 14);
  if (f.tag == kFormatExtensible) {
    // The real format code is the first two bytes of the sub-format GUID at offset 24.
    if (body.size() < 40) {
      error = "extensible fmt chunk is " + std::to_string(body.size()) + " bytes, needs 40";
      return false;
    }
    f.tag = u16(body, 24);
  }
  return true;
}

bool checkFormat(const Format& f, std::string& error) {
  if (f.channels != 1 && f.channels != 2) {
    error = std::to_string(f.channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  if (f.rate < static_cast<std::uint32_t>(kMinSourceRate) ||
      f.rate > static_cast<std::uint32_t>(kMaxSourceRate)) {
    error = "sample rate " + std::to_string(f.rate) + " Hz is out of range";
    return false;
  }
  const bool pcm16 = f.tag == kFormatPcm && f.bits == 16;
  const bool float32 = f.tag == kFormatFloat && f.bits == 32;
  if (!pcm16 && !float32) {
    error = "unsupported sample format " + std::to_string(f.tag) + " with " +
            std::to_string(f.bits) + " bits (16-bit PCM and 32-bit float are supported)";
    return false;
  }
  if (f.blockAlign != f.channels * f.bits / 8) {
    error = "block align " + std::to_string(f.blockAlign) + " does not match " +
            std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
    return false;
  }
  return true;
}

}  // namespace

bool looksLikeWav(std::span<const std::byte> bytes) {
  return bytes.size() >= 4 && tagIs(bytes, 0, "RIFF");
}

bool decodeWav(std::span<const std::byte> bytes, DecodedPcm& out, std::string& error) {
  if (bytes.size() < 12 || !tagIs(bytes, 8, "WAVE")) {
    error = "not a RIFF/WAVE file (header too short or form type is not WAVE)";
    return false;
  }
  // The RIFF size field is often wrong in the wild; the buffer's size is the only real bound.
  Format format;
  bool haveFormat = false;
  std::span<const std::byte> data;
  bool haveData = false;
  std::size_t pos = 12;
  while (bytes.size() - pos >= 8) {
    const std::uint32_t size = u32(bytes, pos + 4);
    const std::size_t bodyAt = pos + 8;
    const std::size_t left = bytes.size() - bodyAt;
    if (size > left) {
      error = "chunk '" + chunkName(bytes, pos) + "' at byte " + std::to_string(pos) + " claims " +
              std::to_string(size) + " bytes but only " + std::to_string(left) + " remain";
      return false;
    }
    const auto body = bytes.subspan(bodyAt, size);
    if (tagIs(bytes, pos, "fmt ") && !haveFormat) {
      if (!readFormat(body, format, error)) return false;
      haveFormat = true;
    } else if (tagIs(bytes, pos, "data") && !haveData) {
      data = body;
      haveData = true;
    }
    // Chunks are padded to an even size; a missing final pad byte is tolerated.
    const std::size_t next = static_cast<std::size_t>(size) + (size & 1u);
    if (next >= left) break;
    pos = bodyAt + next;
  }
  if (!haveFormat) {
    error = "no fmt chunk";
    return false;
  }
  if (!haveData) {
    error = "no data chunk";
    return false;
  }
  if (!checkFormat(format, error)) return false;

  const std::size_t frames = data.size() / format.blockAlign;  // a partial last frame is dropped
  if (static_cast<double>(frames) / format.rate > kMaxSeconds) {
    error = "longer than the 15 minute audio limit";
    return false;
  }
  const std::size_t count = frames * format.channels;
  out.samples.resize(count);
  if (format.bits == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      out.samples[i] = static_cast<float>(static_cast<std::int16_t>(u16(data, i * 2))) / 32768.0f;
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t raw = u32(data, i * 4);
      float v;
      std::memcpy(&v, &raw, sizeof v);
      out.samples[i] = std::isfinite(v) ? v : 0.0f;
    }
  }
  out.channels = format.channels;
  out.sampleRate = static_cast<int>(format.rate);
  return true;
}

}  // namespace bc::audio_detail
