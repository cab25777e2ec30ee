// OGG Vorbis through vorbisfile, reading from memory with our own callbacks so the same path
// serves files and packed assets.
#define OV_EXCLUDE_STATIC_CALLBACKS  // we pass our own memory callbacks
#include <vorbis/vorbisfile.h>       // Required for: ov_open_callbacks(), ov_read_float()

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/clip_decoders.h"

namespace bc::audio_detail {

namespace {

struct MemoryFile {
  std::span<const std::byte> bytes;
  // Stays within 0 and bytes.size(): reads stop at the end and seeks outside are refused, so the
  // subtraction in readMemory cannot wrap.
  std::size_t pos = 0;
};

std::size_t readMemory(void* dst, std::size_t size, std::size_t count, void* source) {
  auto& f = *static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  // Counts whole items, as fread does; dividing the bytes left avoids an overflow in size * count.
  // With 10 bytes left, size 4 and count 5, it copies 2 items and leaves 2 bytes unread.
  const std::size_t n = std::min(count, (f.bytes.size() - f.pos) / size);
  if (n > 0) std::memcpy(dst, f.bytes.data() + f.pos, n * size);
  f.pos += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& f = *static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(f.pos);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(f.bytes.size());
  const ogg_int64_t to = base + offset;
  // Seeking exactly to the end is allowed, since vorbisfile does so to measure the stream. A
  // refused seek leaves pos where it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(f.bytes.size())) return -1;
  f.pos = static_cast<std::size_t>(to);
  return 0;
}

long tellMemory(void* source) {
  return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}

std::string describe(int code) {
  switch (code) {
    case OV_EREAD:
      return "read error";
    case OV_ENOTVORBIS:
      return "not Vorbis audio";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_EBADHEADER:
      return "bad Vorbis header";
    case OV_EFAULT:
      return "decoder fault";
    case OV_EBADLINK:
      return "corrupt stream link";
    case OV_EINVAL:
      return "invalid stream";
    default:
      return "Vorbis error " + std::to_string(code);
  }
}

struct Closer {
  OggVorbis_File* file;
  ~Closer() { ov_clear(file); }
};

}  // namespace

bool looksLikeOgg(std::span<const std::byte> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool decodeOgg(std::span<const std::byte> bytes, DecodedPcm& out, std::string& error) {
  MemoryFile source{bytes};
  // The null entry is the close callback: the bytes belong to the caller, so there is nothing to
  // close.
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  OggVorbis_File file;
  if (const int rc = ov_open_callbacks(&source, &file, nullptr, 0, callbacks); rc < 0) {
    error = "cannot open OGG stream: " + describe(rc);
    return false;
  }
  // Created only once the open has succeeded, because vorbisfile cleans up after a failed open
  // itself. From here every return clears the decoder.
  Closer closer{&file};

  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr) {
    error = "OGG stream has no Vorbis info";
    return false;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  if (channels != 1 && channels != 2) {
    error = std::to_string(channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  if (rate < kMinSourceRate || rate > kMaxSourceRate) {
    error = "sample rate " + std::to_string(rate) + " Hz is out of range";
    return false;
  }
  const auto maxFrames = static_cast<std::size_t>(kMaxSeconds * static_cast<double>(rate));
  // The total only sizes the reservation, capped at maxFrames. If it is an error code or zero the
  // vector just grows, and the loop below enforces the real limit.
  if (const ogg_int64_t total = ov_pcm_total(&file, -1); total > 0) {
    out.samples.reserve(std::min(static_cast<std::size_t>(total), maxFrames) *
                        static_cast<std::size_t>(channels));
  }

  int firstLink = -1;
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long n = ov_read_float(&file, &pcm, 4096, &link);
    if (n == 0) break;
    // OV_HOLE is negative too, so it must be tested before the general error check.
    if (n == OV_HOLE) continue;  // a gap in the data: keep what follows
    if (n < 0) {
      error = "cannot decode OGG audio: " + describe(static_cast<int>(n));
      return false;
    }
    if (firstLink < 0) firstLink = link;
    // Each link of a chained stream has its own header. One with the same format is appended; a
    // different one would break the single layout and rate that DecodedPcm can describe.
    if (link != firstLink) {
      const vorbis_info* li = ov_info(&file, link);
      if (li == nullptr || li->channels != channels || li->rate != rate) {
        error = "chained OGG stream changes channels or sample rate";
        return false;
      }
    }
    // Compares frames, not floats, before appending: at 48000 Hz the limit is 43200000 frames, and
    // exactly that many still pass. Samples are appended to out, so it must come in empty.
    if (out.samples.size() / static_cast<std::size_t>(channels) + static_cast<std::size_t>(n) >
        maxFrames) {
      error = "longer than the 15 minute audio limit";
      return false;
    }
    // vorbisfile returns one array per channel, valid until the next read; this weaves them so
    // that stereo frame i lands at 2 * i and 2 * i + 1 of the block.
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) {
        const float v = pcm[c][i];
        out.samples.push_back(std::isfinite(v) ? v : 0.0f);
      }
    }
  }
  // Set only on success; after a failure out may still hold the samples decoded so far.
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  return true;
}

}  // namespace bc::audio_detail
