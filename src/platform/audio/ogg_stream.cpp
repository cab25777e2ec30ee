// vorbisfile reading from memory with our own callbacks, so files and packed assets share a path.
#include "platform/audio/ogg_stream.h"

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
  std::size_t pos = 0;
};

// Works like fread: it returns whole items, not bytes, and 0 at the end. With 10 bytes left, size
// 4 and count 5, it copies 2 items (8 bytes) and leaves the last 2 bytes unread.
std::size_t readMemory(void* dst, std::size_t size, std::size_t count, void* source) {
  auto& f = *static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const std::size_t n = std::min(count, (f.bytes.size() - f.pos) / size);
  if (n > 0) std::memcpy(dst, f.bytes.data() + f.pos, n * size);
  f.pos += n * size;
  return n;
}

// Works like fseek, with SEEK_SET leaving base at 0. Landing exactly on the size is allowed, since
// vorbisfile seeks to the end to learn the length. A refused seek leaves pos alone, so pos never
// passes the size, which the subtraction in readMemory relies on.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& f = *static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(f.pos);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(f.bytes.size());
  const ogg_int64_t to = base + offset;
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

}  // namespace

// Lives on the heap because vorbisfile keeps the pointer to source that open() gives it, so the
// address must hold for as long as file is in use.
struct OggStream::State {
  MemoryFile source;
  OggVorbis_File file{};
  bool opened = false;
  // Link number of the first decoded block, -1 until read() has returned samples.
  int firstLink = -1;
  ~State() {
    if (opened) ov_clear(&file);
  }
};

OggStream::OggStream() = default;
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
OggStream::~OggStream() = default;

bool looksLikeOgg(std::span<const std::byte> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

// Starts from a new State, so a stream opened earlier is closed here. The bytes are not copied.
bool OggStream::open(std::span<const std::byte> bytes, std::string& error) {
  state_ = std::make_unique<State>();
  state_->source.bytes = bytes;
  // The null entry is the close callback: the caller owns the bytes, so there is nothing to close.
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  if (const int rc = ov_open_callbacks(&state_->source, &state_->file, nullptr, 0, callbacks);
      rc < 0) {
    state_.reset();  // vorbisfile has already freed what it made
    error = "cannot open OGG stream: " + describe(rc);
    return false;
  }
  state_->opened = true;
  const vorbis_info* info = ov_info(&state_->file, -1);
  if (info == nullptr) {
    error = "OGG stream has no Vorbis info";
    return false;
  }
  if (info->channels != 1 && info->channels != 2) {
    error = std::to_string(info->channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  if (info->rate < kMinSourceRate || info->rate > kMaxSourceRate) {
    error = "sample rate " + std::to_string(info->rate) + " Hz is out of range";
    return false;
  }
  // Set only once every check has passed; read() takes a channel count of 0 to mean not open.
  channels_ = info->channels;
  rate_ = static_cast<int>(info->rate);
  return true;
}

// Link -1 asks for the sum over all links; any negative vorbisfile code is folded into -1.
std::int64_t OggStream::totalFrames() const {
  if (!state_ || !state_->opened) return -1;
  const ogg_int64_t total = ov_pcm_total(&state_->file, -1);
  return total >= 0 ? static_cast<std::int64_t>(total) : -1;
}

// One call returns a single decoded block, often fewer frames than maxFrames, so callers loop
// until 0.
long OggStream::read(float* out, long maxFrames, std::string& error) {
  if (!state_ || channels_ == 0) {
    error = "OGG stream is not open";
    return -1;
  }
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long n = ov_read_float(&state_->file, &pcm, static_cast<int>(maxFrames), &link);
    if (n == 0) return 0;
    if (n == OV_HOLE) continue;  // a gap in the data: keep what follows
    if (n < 0) {
      error = "cannot decode OGG audio: " + describe(static_cast<int>(n));
      return -1;
    }
    if (state_->firstLink < 0) state_->firstLink = link;
    // A chained file may switch format at a new link. The loop below indexes pcm by channels_, so
    // a link with fewer channels would be read out of bounds, and another rate would play at the
    // wrong speed. Links with the same layout pass and play on as one stream.
    if (link != state_->firstLink) {
      const vorbis_info* li = ov_info(&state_->file, link);
      if (li == nullptr || li->channels != channels_ || li->rate != rate_) {
        error = "chained OGG stream changes channels or sample rate";
        return -1;
      }
    }
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < channels_; ++c) {
        const float v = pcm[c][i];
        // Vorbisfile gives one array per channel, interleaved here: in stereo, frame 3 of the
        // right channel goes to out[3 * 2 + 1], which is out[7].
        out[i * channels_ + c] = std::isfinite(v) ? v : 0.0f;
      }
    }
    return n;
  }
}

bool OggStream::seek(std::int64_t frame) {
  return state_ && state_->opened && ov_pcm_seek(&state_->file, frame) == 0;
}

}  // namespace bc::audio_detail
