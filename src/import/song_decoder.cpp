/*
 * Turns the bytes of a music file into interleaved float samples, and converts them to another
 * rate on request. decodeSong chooses a library by the first bytes; both paths check channel count
 * and rate before keeping samples, then pass each block to appendFrames, which folds the channels
 * and watches the decode bound. On failure the output is emptied, so a caller does not get half a
 * song. The library functions are reached through the table from decoderCalls, not called
 * directly.
 */
#include "import/song_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "import/decoder_calls.h"
#include "import/song_limits.h"

namespace songs {

namespace {

// libsndfile reads from memory through these callbacks; it never sees a path.
struct MemoryFile {
  // A borrowed view: the bytes have to outlive the open libsndfile handle.
  std::span<const std::byte> bytes;
  sf_count_t at = 0;
};

sf_count_t memLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
  // Keeps `at` within 0 and the size, which memRead relies on. In a file of 100 bytes, seeking to
  // 10 before the end gives 90, and seeking beyond the end gives 100.
  f->at = std::clamp<sf_count_t>(to, 0, size);
  return f->at;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  // Never more than what remains; at the end this is 0, which libsndfile takes as end of file.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - f->at);
  std::memcpy(ptr, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}
// The callback table has a slot for writing, but the file is opened for reading, so nothing is
// accepted.
sf_count_t memWrite(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t memTell(void* user) {
  return static_cast<MemoryFile*>(user)->at;
}

// Has to pass before buffers are sized by the channel count or lengths divided by the rate:
// afterwards there is at least one channel.
bool checkShape(int channels, int rate, std::string& error) {
  if (channels < 1 || channels > kMaxChannels) {
    error = "它有 " + std::to_string(channels) + " 个声道，一首歌只能有 1 到 " +
            std::to_string(kMaxChannels) + " 个";
    return false;
  }
  if (rate < kMinRate || rate > kMaxRate) {
    error = "采样率 " + std::to_string(rate) + " Hz 不在 " + std::to_string(kMinRate) + " 到 " +
            std::to_string(kMaxRate) + " Hz 之间";
    return false;
  }
  return true;
}

// Appends `frames` frames of `channels` channels, folded into at most two, silence for anything
// that is not a finite number. False once the song passes the decode bound.
bool appendFrames(const float* in, std::size_t frames, int channels, DecodedSong& out) {
  const int outChannels = std::min(channels, 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float* frame = in + i * static_cast<std::size_t>(channels);
    for (int c = 0; c < outChannels; ++c) {
      float sum = 0;
      int n = 0;
      // Steps through every second channel when folding to two: of six, output 0 averages 0, 2 and
      // 4, and output 1 averages 1, 3 and 5. Mono and stereo pass with n = 1.
      for (int k = c; k < channels; k += outChannels, ++n) sum += frame[k];
      const float v = sum / static_cast<float>(n);
      out.samples.push_back(std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f);
    }
  }
  // Tested after the block is in, so the samples can exceed the bound by up to one block before
  // the caller stops.
  return out.seconds() <= kMaxDecodeSeconds;
}

constexpr const char* kTooLong = "歌曲超过 10 分钟";
constexpr const char* kCutShort = "文件不完整（文件头写的声音比文件里的多）";
constexpr const char* kNotMusic = "这不是能读取的音乐文件（OGG、WAV、FLAC 或 MP3）";

bool decodeWithSndfile(const DecoderCalls& d, std::span<const std::byte> bytes, DecodedSong& out,
                       std::string& error) {
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  SF_INFO info{};
  SNDFILE* sf = d.sfOpenVirtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = kNotMusic;
    return false;
  }
  // Closes the handle on every return below. It is declared after `file`, so it is destroyed
  // first, while the callbacks still have something to read.
  struct Closer {
    const DecoderCalls& d;
    SNDFILE* s;
    ~Closer() { d.sfClose(s); }
  } closer{d, sf};
  if (!checkShape(info.channels, info.samplerate, error)) return false;
  // A WAV cut short: libsndfile reads what is there and notes in its log that the data chunk's
  // length in the header is more than the file holds.
  {
    char log[4096] = {};
    d.sfCommand(sf, SFC_GET_LOG_INFO, log, sizeof log);
    long long promised = 0, held = 0;
    // Two percent of slack is allowed: with 1000000 promised, 900000 held is refused and 985000
    // passes. A log without this line just skips the test.
    if (const char* at = std::strstr(log, "\ndata : ");
        at && std::sscanf(at, "\ndata : %lld (should be %lld)", &promised, &held) == 2 &&
        static_cast<double>(held) < 0.98 * static_cast<double>(promised)) {
      error = kCutShort;
      return false;
    }
  }
  // The header's length is only a hint: it can lie either way, and the decode loop bounds itself.
  if (info.frames > 0 && info.frames != SF_COUNT_MAX &&
      static_cast<double>(info.frames) / info.samplerate > kMaxDecodeSeconds) {
    error = "歌曲长 " + std::to_string(info.frames / info.samplerate) +
            " 秒，一首歌须在 30 秒到 10 分钟之间";
    return false;
  }
  // Needed before the loop: appendFrames measures the length with these two, and seconds() gives 0
  // while either is unset, so the bound would not trip.
  out.channels = std::min(info.channels, 2);
  out.rate = info.samplerate;
  // Sized by the file's own channels, not the folded two, since libsndfile writes whole frames:
  // six channels need 24576 floats.
  std::vector<float> block(4096u * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t got = d.sfReadfFloat(sf, block.data(), 4096);
    if (got <= 0) break;
    if (!appendFrames(block.data(), static_cast<std::size_t>(got), info.channels, out)) {
      error = kTooLong;
      return false;
    }
  }
  // The loop ends the same way at the end of the file and on a read error; this tells them apart.
  if (d.sfError(sf) != SF_ERR_NO_ERROR) {
    error = "文件已损坏";
    return false;
  }
  // A file cut short reads as a shorter song without any error; its header still tells.
  const double got = static_cast<double>(out.samples.size()) / out.channels;
  if (info.frames > 0 && info.frames != SF_COUNT_MAX &&
      got < 0.98 * static_cast<double>(info.frames)) {
    error = kCutShort;
    return false;
  }
  return true;
}

bool looksLikeMp3(std::span<const std::byte> b) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && at(0) == 'I' && at(1) == 'D' && at(2) == '3') return true;
  // An MPEG frame begins with eleven set bits: a byte of 0xFF, then one whose top three bits are
  // set, such as 0xFB.
  return b.size() >= 2 && at(0) == 0xFF && (at(1) & 0xE0) == 0xE0;
}

bool decodeWithMpg123(const DecoderCalls& d, std::span<const std::byte> bytes, DecodedSong& out,
                      std::string& error) {
  d.mpgInit();  // a no-op on recent versions, required by older ones
  int rc = MPG123_OK;
  mpg123_handle* mh = d.mpgNew(nullptr, &rc);
  if (!mh) {
    error = "MP3 解码器无法启动";
    return false;
  }
  struct Closer {
    const DecoderCalls& d;
    mpg123_handle* h;
    ~Closer() { d.mpgDelete(h); }
  } closer{d, mh};
  d.mpgParam(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Garbage between frames is skipped only so far: a file that is mostly noise is refused.
  d.mpgParam(mh, MPG123_RESYNC_LIMIT, 4096, 0);
  // Clears the accepted formats, then allows each supported rate in float only. The song keeps its
  // own rate, and the bytes read below can be taken as floats.
  d.mpgFormatNone(mh);
  const long* rates = nullptr;
  std::size_t nRates = 0;
  d.mpgRates(&rates, &nRates);
  for (std::size_t i = 0; i < nRates; ++i)
    d.mpgFormat(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (d.mpgOpenFeed(mh) != MPG123_OK ||
      d.mpgFeed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) !=
          MPG123_OK) {
    error = "MP3 解码器读不了这个文件";
    return false;
  }
  std::vector<unsigned char> block(1 << 16);
  int channels = 0;
  for (;;) {
    std::size_t done = 0;
    rc = d.mpgRead(mh, block.data(), block.size(), &done);
    // Reported before the first samples, so `channels` stays 0 until a format is known. The same
    // format announced again is accepted.
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int ch = 0, enc = 0;
      d.mpgGetformat(mh, &rate, &ch, &enc);
      // Samples already kept have one rate and one channel count, and the output has no way to
      // mark a change halfway.
      if (channels && (ch != channels || rate != out.rate)) {
        error = "文件的格式中途变了";
        return false;
      }
      if (!checkShape(ch, static_cast<int>(rate), error)) return false;
      channels = ch;
      out.channels = std::min(ch, 2);
      out.rate = static_cast<int>(rate);
      continue;
    }
    // The samples are kept before the status is looked at, since a read can deliver data along
    // with a status that ends the loop.
    if (done && channels) {
      const std::size_t frames = done / sizeof(float) / static_cast<std::size_t>(channels);
      std::vector<float> pcm(frames * static_cast<std::size_t>(channels));
      std::memcpy(pcm.data(), block.data(), pcm.size() * sizeof(float));
      if (!appendFrames(pcm.data(), frames, channels, out)) {
        error = kTooLong;
        return false;
      }
    }
    if (rc == MPG123_OK) continue;
    // The whole file was fed at once, so a request for more means that it has been used up.
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    // A damaged frame late in a long file still leaves the song before it; early, nothing.
    if (out.seconds() > 0) break;
    error = "MP3 文件已损坏";
    return false;
  }
  // No format was ever announced, so no playable frame was found.
  if (!channels) {
    error = kNotMusic;
    return false;
  }
  return true;
}

}  // namespace

bool decodeSong(std::span<const std::byte> bytes, DecodedSong& out, std::string& error) {
  out = {};
  if (bytes.empty()) {
    error = "文件是空的";
    return false;
  }
  if (bytes.size() > kMaxFileBytes) {
    error = "文件超过 256 MB";
    return false;
  }
  const DecoderCalls* d = decoderCalls(error);
  if (!d) return false;
  bool ok = false;
  // The MP3 test goes first; whatever fails it is left to libsndfile to recognise or refuse.
  if (looksLikeMp3(bytes)) {
    ok = decodeWithMpg123(*d, bytes, out, error);
  } else {
    ok = decodeWithSndfile(*d, bytes, out, error);
  }
  if (!ok) {
    // Drops the samples gathered before the failure.
    out = {};
    return false;
  }
  if (out.samples.empty()) {
    error = "文件里没有声音";
    return false;
  }
  return true;
}

std::vector<float> resampleTo(const DecodedSong& song, int rate) {
  // At the same rate the samples come back unchanged. For a song that has samples, an empty result
  // means the conversion failed.
  if (song.rate == rate || song.samples.empty()) return song.samples;
  std::string error;
  const DecoderCalls* calls = decoderCalls(error);
  if (!calls) return {};
  const DecoderCalls& d = *calls;
  const double ratio = static_cast<double>(rate) / song.rate;
  const long inFrames = static_cast<long>(song.samples.size()) / song.channels;
  // Room for the rounded-up length plus 16 frames: one second at 44100 converted to 22050 gets
  // 22066 frames.
  std::vector<float> out(static_cast<std::size_t>(std::ceil(inFrames * ratio) + 16) *
                         static_cast<std::size_t>(song.channels));
  SRC_DATA data{};
  data.data_in = song.samples.data();
  data.input_frames = inFrames;
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size()) / song.channels;
  data.src_ratio = ratio;
  if (d.srcSimple(&data, SRC_SINC_MEDIUM_QUALITY, song.channels) != 0) return {};
  // Cuts the buffer to the frames really produced, or the spare room would stay as silence at the
  // end.
  out.resize(static_cast<std::size_t>(data.output_frames_gen) *
             static_cast<std::size_t>(song.channels));
  return out;
}

}  // namespace songs
