// A stage whose turns fall off the beat (eighths, dotted quarters, a sixteenth late) builds and
// the autoplayer finishes it with every star in both modes, as the shipped stages must.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Stage 1's music (104 bpm): the shortest gap here, 0.75 beat, is 0.43 s.
constexpr const char* kOffbeat = R"({
  "scene": "OffbeatStage", "title": "Offbeat", "music": "stage1", "speed": 8,
  "turns": [4, 5.5, 7, 8.5, 9.25, 11, 12.5, 14, 15.75, 17.5, 19, 20.5, 22.25, 24, 25.5,
            27, 28.5, 30.25, 32, 34, 39],
  "slides": [{"start": 33.5, "end": 38}],
  "checkpoints": [{"beat": 18.25}],
  "stars": [{"beat": 10.1, "side": 0}, {"beat": 26.2, "side": 0}],
  "end": {"trigger": 44, "ending": 46, "runway": 4},
  "carousel": {"index": 0, "lightControl": "0#1", "previewStart": 0, "unlock": 0,
               "commonAward": "0#1", "firstAward": "1#50"}
})";

// A missing file reads as an empty string, which the JSON parse below rejects by throwing.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the raw wait status, not the exit code: 0 still means success, but on Linux an exit with
// 1 comes back as 256.
int run(const std::string& command) {
  return std::system(command.c_str());
}

TEST(OffbeatStage, BuildsAndTheAutoplayerFinishesItWithEveryStar) {
  const fs::path work = fs::path(BC_BINARY_DIR) / "test-scratch" / "offbeat_stage";
  fs::remove_all(work);
  fs::create_directories(work / "data");
  { std::ofstream(work / "offbeat.json") << kOffbeat; }
  const fs::path scene = work / "OffbeatStage.json";
  // The beats file has to be that of stage1, the music kOffbeat names.
  ASSERT_EQ(
      run(std::string("'") + BC_STAGE_BUILDER + "' '" + (work / "offbeat.json").string() +
          "' --beats '" + BC_GENERATED_DIR + "/music/stage1.beats' --assets '" + BC_ASSET_DIR +
          "' -o '" + scene.string() + "' > '" + (work / "build.txt").string() + "' 2>&1"),
      0)
      << readText(work / "build.txt");
  // The four runs share one data folder, so each later run starts from the store the earlier ones
  // left.
  for (const char* mode : {"normal", "special"}) {
    for (const int checkpoint : {0, 1}) {
      SCOPED_TRACE(std::string(mode) + " from checkpoint " + std::to_string(checkpoint));
      const fs::path report = work / "report.json";
      // Without this, a run that wrote no report would be judged by the one before it.
      fs::remove(report);
      // At 104 bpm the ending at beat 46 comes 46 * 60 / 104 = 26.5 s into the music, so 40
      // seconds leave room to finish.
      const int code = run(std::string("'") + BC_BEATCAR + "' --headless --data-dir '" +
                           (work / "data").string() + "' --scene '" + scene.string() + "' --mode " +
                           mode + " --checkpoint " + std::to_string(checkpoint) +
                           " --autoplay --seconds 40 --report '" + report.string() + "' > '" +
                           (work / "run.txt").string() + "' 2>&1");
      ASSERT_EQ(code, 0) << readText(work / "run.txt");
      const Json r = Json::parse(readText(report));
      EXPECT_EQ(r["result"], "success");
      EXPECT_EQ(r["stars_in_scene"], 2);
      // Checkpoint 1 lies at beat 18.25, past the star at 10.1, so only the one at 26.2 can still
      // be collected; stars_in_scene counts both either way.
      EXPECT_EQ(r["stars"], checkpoint == 0 ? 2 : 1);
    }
  }
}

}  // namespace
