// Sound generators and file writers shared by the audio tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bc::test {

inline constexpr double kBinHz = 48000.0 / 1024.0;  // spectrum bin spacing

// frames * channels samples; channel c gets a sine of freqs[c] Hz (0 = silence).
std::vector<float> sine(std::size_t frames, int rate, std::vector<double> freqs,
                        float amplitude = 1.0f);

struct WavFormat {
  std::uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible (the sub-format is then `subTag`)
  std::uint16_t channels = 1;
  std::uint32_t rate = 48000;
  std::uint16_t bits = 16;
  std::uint16_t subTag = 1;
};

// A WAV file: RIFF header, a "LIST" chunk of odd size (so padding is exercised), fmt, data.
// Samples are quantised to the format (16-bit PCM or 32-bit float).
std::vector<std::byte> wavBytes(const WavFormat& format, const std::vector<float>& interleaved);

// An OGG Vorbis file of the samples, encoded with libvorbisenc at VBR quality 0.5.
std::vector<std::byte> oggBytes(int channels, int rate, const std::vector<float>& interleaved);

// A fresh, empty folder for this test's files under the build tree.
std::filesystem::path scratchDir(const std::string& name);
void writeFile(const std::filesystem::path& file, const std::vector<std::byte>& bytes);

}  // namespace bc::test
