// libFuzzer: music files as the import's decoders read them, and the beat grid of what they give.
// The game decodes in a child process; here the decoders run in the fuzzer's own, so any fault
// below them shows.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "import/beat_grid.h"
#include "import/song_decoder.h"

// libsndfile's Vorbis reader leaves libvorbis's stream info behind when a damaged file fails
// half-way through its headers. The game decodes in a child process that exits, so that leak never
// accumulates; here it is a known fault of the library, not of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\nleak:vorbis_comment_init\nleak:libvorbis.so\nleak:libogg.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  songs::DecodedSong song;
  std::string error;
  if (!songs::decodeSong(std::as_bytes(std::span(data, size)), song, error)) return 0;
  // A few seconds at most come out of 64 KB; the tracker gets them in one channel.
  const std::vector<float> pcm = songs::resampleTo(song, 16000);
  std::vector<float> mono;
  for (std::size_t i = 0; i + static_cast<std::size_t>(song.channels) <= pcm.size();
       i += static_cast<std::size_t>(song.channels))
    mono.push_back(pcm[i]);
  if (mono.size() > 16000u * 20) mono.resize(16000u * 20);
  (void)songs::findBeatGrid(mono, 16000, error);
  return 0;
}
