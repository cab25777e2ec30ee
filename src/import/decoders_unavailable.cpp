// The import's decoding and beat tracking where their libraries are not built (the web build:
// libsndfile, libmpg123, libsamplerate and aubio are not compiled for wasm, and a page cannot
// fork a child). Every import is refused with this reason before anything is written.
#include "import/beat_grid.h"
#include "import/isolated_decode.h"

namespace songs {

namespace {
constexpr const char* kNoDecoders = "这个版本不能解码歌曲：请在电脑版里导入";
}

ChildResult runIsolated(const std::function<ChildResult()>&, double, std::size_t) {
  return {false, kNoDecoders, {}};
}

ChildResult decodeAndCopy(std::span<const std::byte>, const std::filesystem::path&) {
  return {false, kNoDecoders, {}};
}

ChildResult decodeIsolated(std::span<const std::byte>, const std::filesystem::path&) {
  return {false, kNoDecoders, {}};
}

std::optional<BeatGrid> findBeatGrid(const std::vector<float>&, int, std::string& error) {
  error = kNoDecoders;
  return std::nullopt;
}

std::optional<BeatGrid> gridFromTaps(const BeatGrid&, const std::vector<double>&) {
  return std::nullopt;
}

}  // namespace songs
