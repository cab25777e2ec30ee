/*
 * Makes the input for the audio tests: interleaved sine samples, WAV and OGG files in memory, and
 * folders and files on disk. wavBytes encodes the samples first, writes the headers in front of
 * them and fills in the total size last. oggBytes pushes samples through the libvorbis encoder,
 * whose packets libogg gathers into pages that are appended to the result. Failures to set up the
 * encoder or write a file are thrown as std::runtime_error.
 */
#include "platform/audio/audio_test_support.h"

#include <vorbis/vorbisenc.h>  // Required for: vorbis_encode_init_vbr() and the encode loop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace bc::test {

namespace {

// Little-endian, with bits above the low 16 ignored.
void put16(std::vector<std::byte>& b, std::uint32_t v) {
  b.push_back(static_cast<std::byte>(v & 0xFF));
  b.push_back(static_cast<std::byte>(v >> 8 & 0xFF));
}

void put32(std::vector<std::byte>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

void putTag(std::vector<std::byte>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(tag[i]));
}

// Copies at once, which matters for OGG pages: their memory belongs to the stream and is reused by
// later calls.
void append(std::vector<std::byte>& out, const unsigned char* data, long size) {
  const auto* p = reinterpret_cast<const std::byte*>(data);
  out.insert(out.end(), p, p + size);
}

}  // namespace

std::vector<float> sine(std::size_t frames, int rate, std::vector<double> freqs, float amplitude) {
  const std::size_t ch = freqs.size();
  std::vector<float> out(frames * ch);
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < ch; ++c) {
      // The phase is computed afresh from i, so rounding errors do not build up over a long tone.
      const double phase = 2 * std::numbers::pi * freqs[c] * static_cast<double>(i) / rate;
      out[i * ch + c] = freqs[c] == 0 ? 0.0f : amplitude * static_cast<float>(std::sin(phase));
    }
  }
  return out;
}

std::vector<std::byte> wavBytes(const WavFormat& f, const std::vector<float>& samples) {
  const bool extensible = f.tag == 0xFFFE;
  const std::uint32_t fmtSize = extensible ? 40 : 16;
  // Bits other than 16 take the raw float path below and need to be 32, or the header would not
  // match the four bytes written per sample.
  const std::uint16_t bytesPerSample = f.bits / 8;
  std::vector<std::byte> data;
  for (float s : samples) {
    if (f.bits == 16) {
      // Clamping first keeps the result within -32767 to 32767. For example, 0.5 gives 16383.5,
      // which lround turns into 16384.
      const long q = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
      put16(data,
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
    } else {
      std::uint32_t raw;
      // Copies the bit pattern, so NaN and infinity reach the file unchanged.
      std::memcpy(&raw, &s, sizeof raw);
      put32(data, raw);
    }
  }
  std::vector<std::byte> b;
  putTag(b, "RIFF");
  put32(b, 0);  // patched below
  putTag(b, "WAVE");
  putTag(b, "LIST");
  // Five bytes are the four of INFO plus one; the pad byte is not counted. With its 8-byte header
  // the chunk takes 14 bytes, and fmt starts at 12 + 14 = 26.
  put32(b, 5);
  putTag(b, "INFO");
  b.push_back(std::byte{0});
  b.push_back(std::byte{0});  // pad byte of the odd-sized chunk
  putTag(b, "fmt ");
  put32(b, fmtSize);
  put16(b, f.tag);
  put16(b, f.channels);
  put32(b, f.rate);
  // Bytes per second: 48000 Hz stereo at 16 bits gives 192000.
  put32(b, f.rate * f.channels * bytesPerSample);
  put16(b, static_cast<std::uint32_t>(f.channels * bytesPerSample));
  put16(b, f.bits);
  if (extensible) {
    // 22 is 2 bytes of valid bits, 4 of channel mask and 16 of sub-format. With this size field
    // and the 16 basic bytes that makes the 40 announced above.
    put16(b, 22);  // extension size
    put16(b, f.bits);
    put32(b, f.channels == 2 ? 3 : 4);  // channel mask
    // The tag fills the first two bytes of the 16-byte sub-format identifier, and the tail
    // supplies the other 14.
    put16(b, f.subTag);
    static const unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    append(b, kGuidTail, 14);
  }
  putTag(b, "data");
  put32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // The RIFF size leaves out its own tag and size field, 8 bytes in all, and is known only now.
  const auto riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::byte>(riff >> (8 * i) & 0xFF);
  return b;
}

std::vector<std::byte> oggBytes(int channels, int rate, const std::vector<float>& samples) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
    // The info structure is cleared before the throw because nothing else would release it.
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis_encode_init_vbr refused the format");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  std::vector<std::byte> out;
  ogg_page page;
  ogg_packet packet;
  {
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    // Flushing forces the three header packets out even when a page is not full, so audio starts
    // on a new page as Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0) {
      append(out, page.header, page.header_len);
      append(out, page.body, page.body_len);
    }
  }
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  constexpr std::size_t kBlock = 1024;
  std::size_t done = 0;
  bool eos = false;
  while (!eos) {
    // For 44100 frames this gives 43 blocks of 1024, one of 68, and then 0.
    const std::size_t n = std::min(kBlock, frames - done);
    if (n == 0) {
      // A count of zero tells the encoder that the input has ended, so that it can mark the last
      // packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          // The encoder wants one array per channel, so the interleaved samples are split up here.
          buffer[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) +
                                 static_cast<std::size_t>(c)];
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // The encoder looks ahead, so a submitted block may yield no packet yet, or several.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          append(out, page.header, page.header_len);
          append(out, page.body, page.body_len);
          eos = ogg_page_eos(&page) != 0;
        }
      }
    }
    if (n == 0 && !eos) {
      // Everything is submitted; flush whatever page is left.
      while (ogg_stream_flush(&os, &page) != 0) {
        append(out, page.header, page.header_len);
        append(out, page.body, page.body_len);
        eos = eos || ogg_page_eos(&page) != 0;
      }
      // Ends the loop even if no page carried the end mark.
      eos = true;
    }
  }
  // Torn down in reverse of setup; the info structure goes last because the encoder state refers
  // to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::filesystem::path scratchDir(const std::string& name) {
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "test-scratch" / "audio" / name;
  // Removes what an earlier run left; two tests sharing a name would delete each other's files.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void writeFile(const std::filesystem::path& file, const std::vector<std::byte>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that could not be opened, since writing to it sets the failure state.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace bc::test
