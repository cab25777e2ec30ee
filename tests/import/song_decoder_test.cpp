// Decoding and refusing music files: every format we take decodes to the song it holds; empty,
// garbage, cut-short, too short and too long files are refused with a reason and leave the data
// dir as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "import/scratch_dir.h"
#include "import/song_decoder.h"
#include "import/song_import.h"
#include "import/song_library.h"
#include "import/song_synth.h"
#include "platform/lang/catalogue.h"

namespace {

namespace fs = std::filesystem;

// Writes synthesised songs to disk in several formats, damages some of them byte by byte, and runs
// them through the decoder alone or the whole import. The format cases check rate, channels and
// length after decoding. The refusal test first imports one good song, then takes a snapshot of
// the data dir that must still hold after every bad file. The last test lays a stored song again
// from the request rebuilt out of the data dir, then damages its description to see it drop out of
// the list.
std::vector<std::byte> readFile(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::vector<char> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(c.size());
  std::memcpy(out.data(), c.data(), c.size());
  return out;
}

// An empty vector still creates the file, with zero bytes, which is what the empty.mp3 case needs.
void writeFile(const fs::path& f, const std::vector<std::byte>& bytes) {
  std::ofstream out(f, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The name serves both as the file's extension and as the start of the test's name; format is
// libsndfile's container and sample type flags joined.
struct FormatCase {
  const char* name;
  int format;
  int rate;
  int channels;
};

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, GivesTheSongBack) {
  const auto dir = songs_test::scratchDir();
  songs_test::SynthSong song;
  song.seconds = 32;
  song.rate = GetParam().rate;
  song.channels = GetParam().channels;
  const auto file = dir / (std::string("song.") + GetParam().name);
  ASSERT_TRUE(song.write(file, GetParam().format));
  songs::DecodedSong out;
  std::string error;
  ASSERT_TRUE(songs::decodeSong(readFile(file), out, error)) << error;
  EXPECT_EQ(out.rate, GetParam().rate);
  // At most two channels come out: the four-channel WAV gives 2, while the mono one stays at 1.
  EXPECT_EQ(out.channels, std::min(2, GetParam().channels));
  // MP3 frames pad the ends a little.
  EXPECT_NEAR(out.seconds(), 32, 0.1);
  // The samples are interleaved, so the size is divided by the channels before the rate: 32 s of
  // stereo is about 3,072,000 values, or 1,536,000 frames at 48000.
  const auto at48 = songs::resampleTo(out, 48000);
  EXPECT_NEAR(static_cast<double>(at48.size()) / out.channels / 48000, 32, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFormat,
    ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                      FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1},
                      FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2},
                      FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2},
                      FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 4},
                      FormatCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2}),
    [](const auto& info) {
      // GoogleTest needs unique names, and three of the cases are "wav"; rate and channels tell
      // them apart, as in wav44100x2 and wav32000x4.
      return std::string(info.param.name) + std::to_string(info.param.rate) + "x" +
             std::to_string(info.param.channels);
    });

// Every file under the folder with its size: "nothing changed" is this staying the same.
std::map<std::string, std::uintmax_t> treeOf(const fs::path& dir) {
  // Folders are entered with size 0, so even a new empty folder makes the maps differ. The
  // iterator throws if the folder does not exist, so something must have created it first.
  std::map<std::string, std::uintmax_t> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? e.file_size() : 0;
  return out;
}

TEST(ImportRefuses, BadFilesWithAReasonAndChangeNothing) {
  const auto dir = songs_test::scratchDir();
  const auto data = dir / "data";
  songs_test::SynthSong good;
  good.seconds = 40;
  ASSERT_TRUE(good.write(dir / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  ASSERT_TRUE(good.write(dir / "good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  songs::ImportRequest first;
  first.file = dir / "good.wav";
  // The good song comes first so that the data dir exists and has contents a failed import could
  // disturb; it must also be the one song listed at the end.
  const auto imported = songs::importSong(first, data, BC_ASSET_DIR);
  ASSERT_TRUE(imported.ok) << imported.error;

  songs_test::SynthSong shortSong;
  shortSong.seconds = 12;
  ASSERT_TRUE(shortSong.write(dir / "short.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS));
  songs_test::SynthSong longSong;
  // 620 s, 20 s past the ten-minute limit. The low rate and single channel keep the file to about
  // 10 MB.
  longSong.seconds = 10 * 60 + 20;
  longSong.rate = 8000;
  longSong.channels = 1;
  ASSERT_TRUE(longSong.write(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const auto wav = readFile(dir / "good.wav"), flac = readFile(dir / "good.flac");
  writeFile(dir / "empty.mp3", {});
  // The header is kept and still announces the full length, while only half of the bytes follow.
  writeFile(dir / "cut.wav", {wav.begin(), wav.begin() + static_cast<long>(wav.size() / 2)});
  writeFile(dir / "cut.flac", {flac.begin(), flac.begin() + static_cast<long>(flac.size() / 3)});
  std::vector<std::byte> noise(300000);
  // The fixed seed gives the same noise on every run; the cast keeps the low 8 bits of each
  // number.
  std::mt19937 rng(7);
  for (auto& b : noise) b = static_cast<std::byte>(rng());
  writeFile(dir / "noise.ogg", noise);
  auto tagged =
      noise;  // an ID3 tag in front of noise: sent to the MP3 decoder, which finds nothing
  tagged[0] = std::byte{'I'}, tagged[1] = std::byte{'D'}, tagged[2] = std::byte{'3'};
  writeFile(dir / "noise.mp3", tagged);
  std::string text = "this is a shopping list, not a song\n";
  writeFile(dir / "list.wav", {reinterpret_cast<const std::byte*>(text.data()),
                               reinterpret_cast<const std::byte*>(text.data() + text.size())});

  // Taken once, before the loop, so a change left by one bad file also fails every case after it.
  const auto before = treeOf(data);
  const struct {
    const char* file;
    // Only the start of the English text is compared. An empty reason accepts any wording, and
    // "the " leaves the rest of the decoder's message open; a translation must exist in both
    // cases.
    const char* reason;
  } cases[] = {
      {"empty.mp3", "the file is empty"},
      {"missing.wav", "no such file"},
      {"noise.ogg", "it is not a music file we can read (OGG, WAV, FLAC or MP3)"},
      {"noise.mp3", ""},
      {"list.wav", "it is not a music file we can read (OGG, WAV, FLAC or MP3)"},
      {"cut.wav", "the file is cut short"},
      {"cut.flac", "the "},
      {"short.ogg", "the song lasts 12 s; a song must last from 30 seconds to 10 minutes"},
      {"long.wav", "the song lasts 620 s; a song must last from 30 seconds to 10 minutes"},
  };
  // The reasons are game texts the player reads in the chosen language: every one has English.
  std::string poError;
  const auto en = bc::Catalogue::loadPo(fs::path(BC_ASSET_DIR) / "lang" / "en.po", poError);
  ASSERT_TRUE(en) << poError;
  for (const auto& c : cases) {
    songs::ImportRequest req;
    req.file = dir / c.file;
    const auto r = songs::importSong(req, data, BC_ASSET_DIR);
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_EQ(r.file, c.file);
    EXPECT_TRUE(en->covers(r.error)) << c.file << ": no English for " << r.error;
    const std::string& english = en->translate(r.error);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(english.rfind(c.reason, 0), 0u) << c.file << ": " << english;
    EXPECT_EQ(treeOf(data), before) << c.file;
  }
  ASSERT_EQ(songs::listSongs(data).size(), 1u);
  EXPECT_EQ(songs::listSongs(data)[0].scene, imported.scene);
}

}  // namespace

namespace {

TEST(ImportRelay, AStoredSongIsLaidAgainUnderItsOwnName) {
  const auto dir = songs_test::scratchDir();
  const auto data = dir / "data";
  songs_test::SynthSong song;
  song.seconds = 45;
  ASSERT_TRUE(song.write(dir / "Tempo Test.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS));
  songs::ImportRequest req;
  req.file = dir / "Tempo Test.ogg";
  req.theme = "stage5";
  req.difficulty = songs::Difficulty::Hard;
  const auto first = songs::importSong(req, data, BC_ASSET_DIR);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_NEAR(first.bpm, 128, 0.5);

  auto again = songs::relayRequest(data, first.scene);
  ASSERT_TRUE(again);
  // The factor applies to the tempo found: 128 * 0.5 = 64, with the tolerance halved as well. The
  // request names no title, theme or difficulty here, so those checked below must come from what
  // relayRequest read back.
  again->tempoFactor = 0.5;
  const auto halved = songs::importSong(*again, data, BC_ASSET_DIR);
  ASSERT_TRUE(halved.ok) << halved.error;
  // The same scene name means the stage is replaced; a new name would leave two songs in the list.
  EXPECT_EQ(halved.scene, first.scene);
  EXPECT_NEAR(halved.bpm, 64, 0.25);
  const auto listed = songs::listSongs(data);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].title, "Tempo Test");
  EXPECT_EQ(listed[0].theme, "stage5");
  EXPECT_EQ(listed[0].difficulty, "hard");
  EXPECT_NEAR(listed[0].bpm, 64, 0.25);
  // A well-formed name that no song has and a name that is really a path both give no request.
  EXPECT_FALSE(songs::relayRequest(data, "Song00000000"));
  EXPECT_FALSE(songs::relayRequest(data, "../etc"));

  // A description damaged by hand (a value of the wrong type) hides its song, nothing more.
  const auto description = songs::SongPaths(data).descriptions / (first.scene + ".json");
  // The stream is a temporary, closed at the end of this statement, so the damaged text is on disk
  // before listSongs reads it.
  std::ofstream(description) << R"({"title": 5, "theme": "stage5", "song": {"bpm": "fast"}})";
  EXPECT_TRUE(songs::listSongs(data).empty());
  EXPECT_FALSE(songs::relayRequest(data, first.scene));
}

}  // namespace
