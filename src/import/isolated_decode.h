// Decoding outside the game process: a child forked for one file does the decoding, the
// resampling and the writing of the game's copy, and hands back only what the beat tracker needs
// through a pipe. A decoder that crashes, hangs or runs out of memory on a hostile file ends the
// child, never the game or its saved data; the parent bounds what it reads and how long it waits.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace songs {

struct ChildResult {
  bool ok = false;
  std::string error;        // why not, for the player
  std::vector<float> mono;  // the song in one channel at kGameRate
};

// Runs `work` in a forked child and returns what it produced. A child that dies, stops writing
// for `timeoutSeconds` or sends more than `maxFloats` values gives ok == false with a reason.
ChildResult runIsolated(const std::function<ChildResult()>& work, double timeoutSeconds = 120,
                        std::size_t maxFloats = 0);

// The import's child work: decodes `bytes`, checks the length, resamples to the game's rate and
// writes the copy the game plays to `oggOut` (OGG Vorbis at kGameRate). Returns the mono mix.
ChildResult decodeAndCopy(std::span<const std::byte> bytes, const std::filesystem::path& oggOut);

// decodeAndCopy in a child process.
ChildResult decodeIsolated(std::span<const std::byte> bytes, const std::filesystem::path& oggOut);

}  // namespace songs
