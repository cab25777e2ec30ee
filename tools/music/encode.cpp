/*
 * Encodes stereo float audio as OGG Vorbis or 16-bit WAV, and decodes OGG back to floats. Both
 * writers open the file, stream the samples into it and close it with a final check, where a
 * failed write turns into an exception. For OGG, one object holds the codec and container state
 * and must be driven in order: headers once, then chunks of samples, then a finishing call that
 * pushes out what the libraries still hold. WAV needs no such state, since its header follows from
 * the frame count before any sample is written.
 */
#include "music/encode.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace bc::music {

namespace {

std::ofstream open_output(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  return out;
}

// Closing flushes the buffer, so an error such as a full disk may show up only here. Stream errors
// are sticky, so this one check also covers the earlier writes, which are not checked one by one.
void finish_output(std::ofstream& out, const std::string& path) {
  out.close();
  if (!out) throw std::runtime_error("error while writing " + path);
}

// Owns libvorbis' and libogg's encoder state, which must be torn down in reverse order.
class VorbisEncoder {
 public:
  VorbisEncoder(int sample_rate, float quality) {
    vorbis_info_init(&info_);
    // A destructor does not run when its constructor throws, so info_ has to be cleared by hand on
    // this path. Nothing else has been set up yet.
    if (vorbis_encode_init_vbr(&info_, 2, sample_rate, quality) != 0) {
      vorbis_info_clear(&info_);
      throw std::runtime_error("libvorbisenc rejected the stream settings");
    }
    vorbis_comment_init(&comment_);
    vorbis_comment_add_tag(&comment_, "ENCODER", "bc_score_render");
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    // A fixed serial keeps the output byte-identical from build to build.
    ogg_stream_init(&stream_, 0x42436172);
  }
  ~VorbisEncoder() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  // A copy would free the same library buffers twice, and dsp_ keeps a pointer to info_ inside
  // this very object.
  VorbisEncoder(const VorbisEncoder&) = delete;
  VorbisEncoder& operator=(const VorbisEncoder&) = delete;

  // Must run once, before any samples. A decoder needs the three header packets in this order:
  // identification, comments, codebooks.
  void write_headers(std::ofstream& out) {
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    // Audio must start on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) write_page(out, page);
  }

  // The library lends a buffer with one array per channel and is then told how much of it was
  // filled. frames must be above zero, because a count of zero means end of stream.
  void write_samples(std::ofstream& out, const float* left, const float* right, int frames) {
    float** buffer = vorbis_analysis_buffer(&dsp_, frames);
    std::copy(left, left + frames, buffer[0]);
    std::copy(right, right + frames, buffer[1]);
    vorbis_analysis_wrote(&dsp_, frames);
    drain(out);
  }

  void finish(std::ofstream& out) {
    // A zero count tells libvorbis that the input has ended, so the drain that follows yields the
    // remaining blocks.
    vorbis_analysis_wrote(&dsp_, 0);
    drain(out);
  }

 private:
  // The page only points into memory owned by the Ogg stream, so it is written out before the
  // stream is touched again.
  static void write_page(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  }

  // Moves whatever is ready from blocks to packets to pages. Input too short for a block, or
  // packets too few for a page, stay inside the libraries until a later call.
  void drain(std::ofstream& out) {
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // No packet is taken here because the bitrate manager is in use: the block goes to it next,
      // and the packets come back from the flush loop.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
        ogg_stream_packetin(&stream_, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream_, &page) != 0) write_page(out, page);
      }
    }
    // The last packet carries end-of-stream, which makes pageout emit the final partial page.
  }

  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
};

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34 12.
void put_u16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put_u32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
  out.write(b, 4);
}

}  // namespace

void write_ogg(const StereoAudio& audio, const std::string& path, float quality) {
  std::ofstream out = open_output(path);
  VorbisEncoder encoder(audio.sample_rate, quality);
  encoder.write_headers(out);
  // Clamp here rather than in the synth, so the peak reported to the author is the real one.
  constexpr std::size_t kChunk = 4096;
  std::vector<float> left(kChunk), right(kChunk);
  // The last chunk may be shorter: 10000 frames go out as 4096, 4096 and 1808. The two buffers are
  // reused, so only their first n entries are current.
  for (std::size_t at = 0; at < audio.frames(); at += kChunk) {
    const std::size_t n = std::min(kChunk, audio.frames() - at);
    for (std::size_t i = 0; i < n; ++i) {
      left[i] = std::clamp(audio.left[at + i], -1.0f, 1.0f);
      right[i] = std::clamp(audio.right[at + i], -1.0f, 1.0f);
    }
    encoder.write_samples(out, left.data(), right.data(), static_cast<int>(n));
  }
  encoder.finish(out);
  finish_output(out, path);
}

void write_wav(const StereoAudio& audio, const std::string& path) {
  std::ofstream out = open_output(path);
  constexpr std::uint16_t kChannels = 2, kBits = 16;
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(audio.frames() * kChannels * 2);
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus the samples.
  put_u32(out, 36 + data_bytes);
  out.write("WAVEfmt ", 8);
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, static_cast<std::uint32_t>(audio.sample_rate));
  // Bytes per second, then bytes per frame: 48000 Hz gives 192000 and 4.
  put_u32(out, static_cast<std::uint32_t>(audio.sample_rate) * kChannels * kBits / 8);
  put_u16(out, kChannels * kBits / 8);
  put_u16(out, kBits);
  out.write("data", 4);
  put_u32(out, data_bytes);
  // Clamping comes before rounding so that the result fits 16 bits. Full scale is symmetric, so -1
  // becomes -32767, and the unsigned cast keeps its bit pattern, 0x8001.
  const auto to_pcm = [](float s) {
    return static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
  };
  for (std::size_t i = 0; i < audio.frames(); ++i) {
    put_u16(out, to_pcm(audio.left[i]));
    put_u16(out, to_pcm(audio.right[i]));
  }
  finish_output(out, path);
}

StereoAudio read_ogg(const std::string& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) throw std::runtime_error("cannot decode " + path);
  StereoAudio audio;
  const vorbis_info* info = ov_info(&file, -1);
  audio.sample_rate = static_cast<int>(info->rate);
  const int channels = info->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // Returns at most 4096 frames and often fewer. The samples belong to the decoder and are
    // overwritten by later reads, so they are copied out at once.
    const long got = ov_read_float(&file, &pcm, 4096, &section);
    // A negative count, which includes a gap in the data, fails the whole read. The decoder has no
    // owning object here, so it is cleared before the throw.
    if (got < 0) {
      ov_clear(&file);
      throw std::runtime_error("error while decoding " + path);
    }
    if (got == 0) break;
    for (long i = 0; i < got; ++i) {
      audio.left.push_back(pcm[0][i]);
      // Mono has no second array, so the first one is used twice. With more than two channels only
      // the first two are kept.
      audio.right.push_back(pcm[channels > 1 ? 1 : 0][i]);
    }
  }
  ov_clear(&file);
  return audio;
}

}  // namespace bc::music
