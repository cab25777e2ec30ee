/*
 * Forks a child, runs a callable in it and brings the result back over a pipe as a fixed header
 * followed by either float samples or the text of a failure. The parent takes nothing on faith: it
 * checks the header before sizing a buffer, bounds the wait for each piece, and reaps the child
 * before returning. The song work itself decodes, checks the length, resamples, writes the Ogg
 * copy and folds the sound to mono. The decoder libraries have to be open before the fork, so
 * decodeIsolated opens them first.
 */
#include "import/isolated_decode.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "import/decoder_calls.h"
#include "import/song_decoder.h"
#include "import/song_limits.h"

namespace songs {

namespace {

constexpr std::uint32_t kMagic = 0x42434430;  // "BCD0"

// Sent as raw memory: both ends are the same program after a fork, so layout and byte order agree.
struct Header {
  std::uint32_t magic = kMagic;
  std::uint32_t ok = 0;
  std::uint64_t count = 0;  // floats when ok, else bytes of the reason
};

// A write may take only part of the data, so the loop advances by what was accepted and tries
// again after a signal.
bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes, waiting at most `timeoutMs` for each piece.
bool readAll(int fd, void* data, std::size_t size, int timeoutMs, std::string& error) {
  char* p = static_cast<char*>(data);
  while (size) {
    pollfd pfd{fd, POLLIN, 0};
    const int r = ::poll(&pfd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    // The timeout starts afresh with every poll, so a slow child that keeps sending is not cut
    // off; only a silence of that length is.
    if (r == 0) {
      error = "解码这个文件用时太久";
      return false;
    }
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error.clear();  // the child's end: its exit status tells why
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void childMain(int fd, const std::function<ChildResult()>& work) {
  // A decoder spinning on a hostile file is stopped by the kernel too, not only by the parent.
  rlimit cpu{180, 180};
  setrlimit(RLIMIT_CPU, &cpu);
  ChildResult r;
  try {
    r = work();
  } catch (const std::exception& e) {
    r = {false, e.what(), {}};
  } catch (...) {
    r = {false, "解码失败", {}};
  }
  Header h;
  h.ok = r.ok ? 1 : 0;
  h.count = r.ok ? r.mono.size() : r.error.size();
  bool sent = writeAll(fd, &h, sizeof h);
  if (sent)
    sent = r.ok ? writeAll(fd, r.mono.data(), r.mono.size() * sizeof(float))
                : writeAll(fd, r.error.data(), r.error.size());
  ::close(fd);
  // _exit skips the exit handlers and static destructors inherited from the game, which must not
  // run in the child. Status 3 says the result did not get through whole.
  _exit(sent ? 0 : 3);
}

}  // namespace

ChildResult runIsolated(const std::function<ChildResult()>& work, double timeoutSeconds,
                        std::size_t maxFloats) {
  // Zero selects the default bound: the longest decode in one channel, plus one second of samples
  // as slack.
  if (maxFloats == 0)
    maxFloats = static_cast<std::size_t>(kMaxDecodeSeconds * kGameRate) + kGameRate;
  int fds[2];
  if (::pipe(fds) != 0) return {false, "无法启动解码器", {}};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {false, "无法启动解码器", {}};
  }
  if (pid == 0) {
    ::close(fds[0]);
    // This does not return, so everything below is the parent alone. The parent closes its own
    // write end next; if it stayed open, a dead child would never show as end of file.
    childMain(fds[1], work);
  }
  ::close(fds[1]);
  const int timeoutMs = static_cast<int>(timeoutSeconds * 1000);
  ChildResult result;
  std::string why;
  Header h;
  bool got = readAll(fds[0], &h, sizeof h, timeoutMs, why);
  // Checked before any resize, so a garbled count cannot ask for a huge buffer. A failure text may
  // be at most 4096 bytes.
  if (got && (h.magic != kMagic || (h.ok && h.count > maxFloats) || (!h.ok && h.count > 4096))) {
    got = false;
    why = "解码器送回了无效的数据";
  }
  if (got && h.ok) {
    result.mono.resize(h.count);
    got = readAll(fds[0], result.mono.data(), h.count * sizeof(float), timeoutMs, why);
    result.ok = got;
  } else if (got) {
    result.error.resize(h.count);
    got = readAll(fds[0], result.error.data(), h.count, timeoutMs, why);
  }
  ::close(fds[0]);
  // Comes before waitpid, which would otherwise block for as long as the child stays busy in its
  // decoder.
  if (!got) ::kill(pid, SIGKILL);  // stopped writing, or wrote nonsense: it has no say any more
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!got) {
    result.ok = false;
    result.mono.clear();
    // `why` is empty only when the pipe failed or ended early. A timeout or a bad header has set
    // its own reason, so the SIGKILL sent above is not reported as a crash.
    if (why.empty() && WIFSIGNALED(status))
      why = "解码器在这个文件上崩溃了（信号 " + std::to_string(WTERMSIG(status)) + "）";
    else if (why.empty())
      why = "解码器在这个文件上中止了";
    result.error = why;
  } else if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) {
    // A complete answer is still dropped when the child did not end normally with status 0.
    result = {false, "解码器在这个文件上崩溃了", {}};
  }
  return result;
}

ChildResult decodeAndCopy(std::span<const std::byte> bytes, const std::filesystem::path& oggOut) {
  DecodedSong song;
  std::string error;
  if (!decodeSong(bytes, song, error)) return {false, error, {}};
  const double seconds = song.seconds();
  if (seconds < kMinSeconds || seconds > kMaxSeconds) {
    char text[160];
    std::snprintf(text, sizeof text, "歌曲长 %.0f 秒，一首歌须在 30 秒到 10 分钟之间",
                  std::floor(seconds));
    return {false, text, {}};
  }
  const std::vector<float> pcm = resampleTo(song, kGameRate);
  if (pcm.empty()) return {false, "无法转换歌曲的采样率", {}};
  // Frees the decoded samples before encoding; from here on only the channel count of `song` is
  // used.
  song.samples = {};

  const DecoderCalls* calls = decoderCalls(error);
  if (!calls) return {false, error, {}};
  const DecoderCalls& d = *calls;
  SF_INFO info{};
  info.samplerate = kGameRate;
  info.channels = song.channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* out = d.sfOpen(oggOut.c_str(), SFM_WRITE, &info);
  if (!out) return {false, "无法在数据文件夹里写入歌曲的副本", {}};
  double quality = 0.5;
  d.sfCommand(out, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  const auto frames = static_cast<sf_count_t>(pcm.size() / static_cast<std::size_t>(song.channels));
  // In blocks: libvorbis's encoder fails on one huge write.
  sf_count_t written = 0;
  while (written < frames) {
    // Counted in frames, not floats: 10000 frames go out as 4096, 4096 and 1808, and the pointer
    // moves by frames times channels.
    const sf_count_t n = std::min<sf_count_t>(4096, frames - written);
    if (d.sfWritefFloat(out, pcm.data() + written * song.channels, n) != n) break;
    written += n;
  }
  // Closing finishes the Ogg stream, so its result counts as much as the block writes do.
  const int closeRc = d.sfClose(out);
  if (written != frames || closeRc != 0)
    return {false, "无法在数据文件夹里写入歌曲的副本（磁盘满了？）", {}};

  ChildResult r;
  r.ok = true;
  r.mono.resize(static_cast<std::size_t>(frames));
  const std::size_t ch = static_cast<std::size_t>(song.channels);
  for (std::size_t i = 0; i < r.mono.size(); ++i) {
    // The mean of the channels, not their sum, so the mix stays in the input's range: 0.6 and 0.2
    // give 0.4.
    float sum = 0;
    for (std::size_t c = 0; c < ch; ++c) sum += pcm[i * ch + c];
    r.mono[i] = sum / static_cast<float>(ch);
  }
  return r;
}

ChildResult decodeIsolated(std::span<const std::byte> bytes, const std::filesystem::path& oggOut) {
  // Opened here, before the fork: the child then loads no library itself.
  if (std::string error; !decoderCalls(error)) return {false, error, {}};
  // Capturing by reference works across the fork: the child has its own copy of this memory, and
  // the parent stays inside the call until the child is gone.
  return runIsolated([&] { return decodeAndCopy(bytes, oggOut); });
}

}  // namespace songs
