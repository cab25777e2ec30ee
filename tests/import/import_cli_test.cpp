// The import from the command line, end to end on the real executable: a synthesised song becomes
// a scene that --list-scenes lists, that the autoplayer finishes with every star, whose record
// survives a restart; tapped turns become the stage's turns; a bad file changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "import/scratch_dir.h"
#include "import/song_library.h"
#include "import/song_synth.h"
#include "support/cli_run.h"

namespace {

namespace fs = std::filesystem;

using bctest::beatcar;
using bctest::CliRun;

// The first row of the songs page's list.
constexpr const char* kSongRow = "/Canvas/SongsPage/SongScrollView/Viewport/Content/SongItem";

nlohmann::json readJson(const fs::path& f) {
  std::ifstream in(f);
  return nlohmann::json::parse(in, nullptr, false);
}

class ImportCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = songs_test::scratchDir();
    data = dir / "data";
    song.seconds = 50;
    song.holdFrom = 40;
    song.holdTo = 48;
    ASSERT_TRUE(song.write(dir / "my song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  }
  std::string common() const { return "--data-dir '" + data.string() + "' "; }
  std::string importArgs(const std::string& extra = {}) const {
    return common() + "--import '" + (dir / "my song.flac").string() + "' " + extra;
  }
  // The scene name: the last line of stdout.
  static std::string sceneOf(const CliRun& r) {
    std::string s = r.out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.find_last_of('\n') + 1);
  }
  fs::path dir, data;
  songs_test::SynthSong song;
};

TEST_F(ImportCli, AnImportedSongIsAStageThatKeepsItsRecord) {
  const CliRun imported = beatcar(importArgs("--theme stage4 --difficulty hard"));
  ASSERT_EQ(imported.code, 0) << imported.out;
  const std::string scene = sceneOf(imported);
  ASSERT_TRUE(songs::isSongScene(scene)) << imported.out;
  EXPECT_NE(beatcar(common() + "--list-scenes").out.find(scene + "\n"), std::string::npos);

  const CliRun played = beatcar(common() + "--headless --autoplay --seconds 60 --report '" +
                                (dir / "play.json").string() + "' --scene " + scene);
  ASSERT_EQ(played.code, 0) << played.out;
  const auto report = readJson(dir / "play.json");
  EXPECT_EQ(report["result"], "success");
  EXPECT_EQ(report["stars"], 3);
  EXPECT_EQ(report["prefs"][scene], "1#3#100");
  // No carousel stage gained a record or stars from it.
  for (const auto& [key, value] : report["prefs"].items())
    EXPECT_FALSE(key.rfind("Stage", 0) == 0 && value.is_string() &&
                 value.get<std::string>().rfind("1#", 0) == 0)
        << key;

  // A new process: the record and the song are still there, and the songs page lists it.
  std::ofstream(dir / "open-page.txt") << "0.5 click /Canvas/HomePage/ItemsObj/SongsButton\n";
  const CliRun home =
      beatcar(common() + "--headless --seconds 1 --input '" + (dir / "open-page.txt").string() +
              "' --report '" + (dir / "home.json").string() + "'");
  ASSERT_EQ(home.code, 0) << home.out;
  const auto homeReport = readJson(dir / "home.json");
  EXPECT_EQ(homeReport["prefs"][scene], "1#3#100");
  bool listed = false;
  for (const auto& line : homeReport["log"])
    listed |= line["text"] == "songs: the page lists 1 song(s): " + scene + " ★★★ 100%";
  EXPECT_TRUE(listed) << homeReport["log"].dump(1);
  const auto songs = songs::listSongs(data);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].scene, scene);
  EXPECT_EQ(songs[0].title, "my song");
  EXPECT_EQ(songs[0].theme, "stage4");
  EXPECT_EQ(songs[0].difficulty, "hard");
  EXPECT_NEAR(songs[0].bpm, 128, 0.5);
}

TEST_F(ImportCli, TappedTurnsBecomeTheStagesTurnsAndBadFilesChangeNothing) {
  std::ofstream taps(dir / "taps.txt");
  taps << "# tapped along the song\n";
  std::vector<double> times;
  for (int k = 6; k < 80; k += 2) times.push_back(song.beatTime(k) + 0.007);
  for (double t : times) taps << t << "\n";
  taps.close();
  const CliRun imported = beatcar(importArgs("--turn-taps '" + (dir / "taps.txt").string() + "'"));
  ASSERT_EQ(imported.code, 0) << imported.out;
  const std::string scene = sceneOf(imported);
  const auto d = readJson(data / "songs" / "descriptions" / (scene + ".json"));
  const auto turns = d["turns"].get<std::vector<double>>();
  const double period = 60.0 / d["song"]["bpm"].get<double>(), first = d["song"]["firstBeat"];
  ASSERT_EQ(turns.size(), times.size());
  for (std::size_t i = 0; i < turns.size(); ++i)
    EXPECT_NEAR(first + turns[i] * period, times[i], 0.006) << i;

  std::ofstream(dir / "junk.mp3") << "ID3 and nothing else of a song";
  const CliRun junk = beatcar(common() + "--import '" + (dir / "junk.mp3").string() + "'");
  EXPECT_EQ(junk.code, 1);
  EXPECT_NE(junk.out.find("beatcar: cannot import junk.mp3: "), std::string::npos) << junk.out;
  EXPECT_EQ(songs::listSongs(data).size(), 1u);
}

}  // namespace

namespace {

// Tap your song on the songs page: taps along the music become the turns, a redo drops the last
// ten seconds of them and plays that part again, and the stage keeps its name.
TEST_F(ImportCli, TapsOnTheSongsPageBecomeTheTurns) {
  const CliRun imported = beatcar(importArgs());
  ASSERT_EQ(imported.code, 0) << imported.out;
  const std::string scene = sceneOf(imported);
  std::ofstream script(dir / "tap.txt");
  script << "0.5 click /Canvas/HomePage/ItemsObj/SongsButton\n"
         << "1.0 click " << kSongRow << "/TapTurns\n"
         << "2 move 540 900\n";
  std::vector<double> kept;  // wall times of the taps that stay
  for (int k = 0; k < 19; ++k) {
    const double t = 4 + 0.75 * k;
    script << t << " tap\n";
    if (t < 9) kept.push_back(t);  // the redo at 19 s goes back to about 8 s of music
  }
  script << "19 click /Canvas/SongsPage/TapPage/Redo\n";
  for (int k = 0; k < 27; ++k) {
    script << 20 + 0.75 * k << " tap\n";
    kept.push_back(20 + 0.75 * k - 10);  // the music now lags the wall by ten seconds more
  }
  script << "44 click /Canvas/SongsPage/TapPage/Done\n";
  script.close();
  const CliRun tapped =
      beatcar(common() + "--headless --seconds 50 --input '" + (dir / "tap.txt").string() +
              "' --report '" + (dir / "tap.json").string() + "'");
  ASSERT_EQ(tapped.code, 0) << tapped.out;

  const auto d = readJson(data / "songs" / "descriptions" / (scene + ".json"));
  EXPECT_EQ(d["song"]["difficulty"], "tapped");
  const auto turns = d["turns"].get<std::vector<double>>();
  ASSERT_EQ(turns.size(), kept.size()) << d["turns"].dump();
  const double period = 60.0 / d["song"]["bpm"].get<double>();
  // Every gap between two turns is the gap between the taps, to a frame.
  for (std::size_t i = 1; i < turns.size(); ++i)
    EXPECT_NEAR((turns[i] - turns[i - 1]) * period, kept[i] - kept[i - 1], 1.0 / 60 + 0.01) << i;
  EXPECT_EQ(songs::listSongs(data).size(), 1u);
}

}  // namespace

namespace {

// The beat page: taps along the song move its first beat by as much as they are late, to a few
// ms (each tap at its own music time); halving and doubling change the tempo by exactly 2; "使 用"
// lays the stage again on the grid shown, under its own name.
TEST_F(ImportCli, TheBeatPageSetsTheFirstBeatAndTheTempo) {
  const CliRun imported = beatcar(importArgs());
  ASSERT_EQ(imported.code, 0) << imported.out;
  const std::string scene = sceneOf(imported);
  const double period = 60 / song.bpm;
  const std::string page = "/Canvas/SongsPage/PreviewPage/";
  std::ofstream script(dir / "beat.txt");
  script << "0.5 click /Canvas/HomePage/ItemsObj/SongsButton\n"
         << "1.0 click " << kSongRow << "/Beat\n"
         << "1.5 move 540 880\n";  // the tap pad
  script.precision(9);
  // Eight taps on a steady grid, then (after "重新点") eight more 40 ms later on the same grid.
  for (int k = 0; k < 8; ++k) script << 2.0 + k * period << " tap\n";
  script << "6.1 click " << page << "Clear\n";
  for (int k = 10; k < 18; ++k) script << 2.0 + k * period + 0.040 << " tap\n";
  script << "10.5 click " << page << "Halve\n"
         << "11 click " << page << "Double\n"
         << "11.5 click " << page << "Double\n"
         << "12 click " << page << "Use\n";
  script.close();
  const CliRun run =
      beatcar(common() + "--headless --seconds 30 --input '" + (dir / "beat.txt").string() +
              "' --report '" + (dir / "beat.json").string() + "'");
  ASSERT_EQ(run.code, 0) << run.out;

  // "songs: beat page <scene>: <what> <bpm> bpm, first beat <s> s, <n> taps"
  struct Line {
    std::string what;
    double bpm, first;
    int taps;
  };
  std::vector<Line> lines;
  const std::string head = "songs: beat page " + scene + ": ";
  const auto report = readJson(dir / "beat.json");
  for (const auto& l : report["log"]) {
    const std::string text = l["text"];
    if (text.rfind(head, 0) != 0) continue;
    char what[32];
    Line line{};
    ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%31[a-z ] %lf bpm, first beat %lf s, %d",
                          what, &line.bpm, &line.first, &line.taps),
              4)
        << text;
    line.what = what;
    while (!line.what.empty() && line.what.back() == ' ') line.what.pop_back();
    lines.push_back(line);
  }
  // Opened, five lines of four taps or more, cleared, five more, halved, doubled twice, used.
  ASSERT_EQ(lines.size(), 16u);
  const Line opened = lines[0], onTime = lines[5], cleared = lines[6];
  ASSERT_EQ(onTime.taps, 8);
  EXPECT_EQ(cleared.first, opened.first) << "the taps are forgotten";
  const Line late = lines[11];
  ASSERT_EQ(late.what, "tapped");
  ASSERT_EQ(late.taps, 8);
  EXPECT_NEAR(std::remainder(late.first - onTime.first - 0.040, period), 0, 0.003);
  for (const Line& l : {onTime, late}) EXPECT_EQ(l.bpm, opened.bpm) << "taps keep the tempo";

  const Line halved = lines[12], back = lines[13], doubled = lines[14], used = lines[15];
  EXPECT_EQ(halved.what, "halved");
  EXPECT_NEAR(halved.bpm, opened.bpm / 2, 1e-5);
  EXPECT_NEAR(back.bpm, opened.bpm, 1e-5);
  EXPECT_NEAR(doubled.bpm, opened.bpm * 2, 1e-5);
  EXPECT_EQ(used.what, "used");
  EXPECT_NEAR(std::remainder(used.first - late.first, period / 2), 0, 1e-5);

  // The stage is laid again on that grid, under its own name.
  const auto d = readJson(data / "songs" / "descriptions" / (scene + ".json"));
  EXPECT_NEAR(60 / d["song"]["period"].get<double>(), used.bpm, 1e-4);
  EXPECT_NEAR(d["song"]["firstBeat"].get<double>(), used.first, 1e-5);
  EXPECT_EQ(songs::listSongs(data).size(), 1u);
}

}  // namespace

namespace {

// Practice of an imported song: its "练习" opens the practice page for it, whose start runs the
// song's stage as practice with the chosen checkpoint and speed; practice at half speed takes the
// stretched song twice as long, finishes and keeps no record.
TEST_F(ImportCli, AnImportedSongIsPractised) {
  const CliRun imported = beatcar(importArgs());
  ASSERT_EQ(imported.code, 0) << imported.out;
  const std::string scene = sceneOf(imported);
  const std::string panel = "/Canvas/PracticePage/Page/Panel/";
  std::ofstream(dir / "practise.txt") << "0.5 click /Canvas/HomePage/ItemsObj/SongsButton\n"
                                      << "1.0 click " << kSongRow << "/Practice\n"
                                      << "1.5 click " << panel << "Checkpoint1\n"
                                      << "1.7 click " << panel << "Speed75\n"
                                      << "2.0 click " << panel << "StartButton\n";
  const CliRun fromPage =
      beatcar(common() + "--headless --seconds 8 --input '" + (dir / "practise.txt").string() +
              "' --report '" + (dir / "page.json").string() + "'");
  ASSERT_EQ(fromPage.code, 0) << fromPage.out;
  const auto page = readJson(dir / "page.json");
  EXPECT_EQ(page["scene"], scene);
  EXPECT_EQ(page["shared"]["runKind"], 1) << "practice";
  EXPECT_EQ(page["shared"]["runSpeed"], 75);
  EXPECT_EQ(page["shared"]["practiceCheckPoint"], 1);

  // The song lasts 50 s: at half speed the run is still on at 60 s and done by 110 s.
  for (const auto& [seconds, result] : {std::pair{60, "running"}, std::pair{110, "success"}}) {
    const fs::path report = dir / ("practice-" + std::to_string(seconds) + ".json");
    const CliRun run =
        beatcar(common() + "--headless --autoplay --practice 50 --seconds " +
                std::to_string(seconds) + " --report '" + report.string() + "' --scene " + scene);
    ASSERT_EQ(run.code, 0) << run.out;
    const auto r = readJson(report);
    EXPECT_EQ(r["result"], result) << seconds;
    EXPECT_FALSE(r["prefs"].contains(scene)) << "practice keeps no record";
  }
  EXPECT_FALSE(fs::exists(data / "replays" / ("best-" + scene + "-normal.json")));
}

}  // namespace

namespace {

// "选择文件…" with zenity's dialog: a small stand-in `zenity` on the PATH (a real process of its
// own) answers with a path or cancels. The path is the player's: shell characters in it are a file
// name like any other, and a cancel changes nothing.
TEST_F(ImportCli, TheFileDialogsChoiceIsImportedAndACancelChangesNothing) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  {
    std::ofstream zenity(bin / "zenity");
    zenity << "#!/bin/sh\n"
           << "printf '%s\\n' \"$@\" > \"$BC_TEST_ZENITY_ARGS\"\n"
           << "[ -n \"$BC_TEST_ZENITY_ANSWER\" ] || exit 1\n"
           << "printf '%s\\n' \"$BC_TEST_ZENITY_ANSWER\"\n";
  }
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  // A name a shell would run: the dialog's answer must only ever be read as a file.
  const fs::path tricky = dir / "a song; touch pwned $(touch pwned2) `touch pwned3`.flac";
  fs::copy_file(dir / "my song.flac", tricky);
  const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  ::setenv("BC_TEST_ZENITY_ARGS", (dir / "zenity-args.txt").c_str(), 1);
  std::ofstream(dir / "browse.txt") << "0.5 click /Canvas/HomePage/ItemsObj/SongsButton\n"
                                    << "1.0 click /Canvas/SongsPage/BrowseButton\n";
  auto browse = [&](const char* answer) {
    if (answer)
      ::setenv("BC_TEST_ZENITY_ANSWER", answer, 1);
    else
      ::unsetenv("BC_TEST_ZENITY_ANSWER");
    // From the scratch folder, where a shell would have left its files.
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    const CliRun run = beatcar("--headless --seconds 4 --input '" + (dir / "browse.txt").string() +
                               "' --report '" + (dir / "browse.json").string() + "' " + common());
    fs::current_path(was);
    return run;
  };
  const CliRun cancelled = browse(nullptr);
  ASSERT_EQ(cancelled.code, 0) << cancelled.out;
  std::ifstream args(dir / "zenity-args.txt");
  const std::string first((std::istreambuf_iterator<char>(args)), {});
  EXPECT_NE(first.find("--file-selection\n"), std::string::npos) << "the dialog ran: " << first;
  EXPECT_TRUE(songs::listSongs(data).empty());
  EXPECT_FALSE(fs::exists(data / "songs" / "music")) << "a cancel writes nothing";

  const CliRun chosen = browse(tricky.c_str());
  ASSERT_EQ(chosen.code, 0) << chosen.out;
  const auto listed = songs::listSongs(data);
  ASSERT_EQ(listed.size(), 1u) << chosen.out;
  EXPECT_EQ(listed[0].title, tricky.stem().string());
  for (const char* file : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(dir / file));
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("BC_TEST_ZENITY_ANSWER");
}

}  // namespace
