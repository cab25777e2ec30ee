// Practice end to end: the beatcar executable, headless, on a shipped stage. At 50 % the run
// follows the slowed music (the autoplayer still finishes it with every star), costs and pays
// nothing and writes nothing to the store; a fail goes back to the chosen checkpoint, counts a
// bar in and runs again by itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/headless_run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using bctest::readText;
using ::testing::HasSubstr;

fs::path workDir() {
  return bctest::testScratchDir("practice_runs");
}

Json run(const fs::path& work, const std::string& args) {
  const bctest::HeadlessRun r = bctest::runHeadless(work, work / "data", args);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.report;
}

// Every log line's text.
std::string logText(const Json& report) {
  std::string out;
  for (const Json& e : report["log"]) out += e["text"].get<std::string>() + "\n";
  return out;
}

TEST(Practice, AtHalfSpeedTheAutoplayerFinishesWithEveryStarAndNothingIsStored) {
  const fs::path work = workDir();
  // The store as a stage start seeds it, before the practice.
  const Json seeded = run(work, "--scene Stage1 --frames 1");
  const Json half = run(work, "--scene Stage1 --practice 50 --autoplay --seconds 70");
  // Half way through the music's time in 70 s of play: the run follows the slowed clock.
  EXPECT_EQ(half["result"], "running");
  EXPECT_NEAR(half["music_position"].get<double>(), 35, 1.5);
  const Json done = run(work, "--scene Stage1 --practice 50 --autoplay --seconds 160");
  EXPECT_EQ(done["result"], "success");
  EXPECT_EQ(done["stars"], 3);
  EXPECT_EQ(done["stars"], done["stars_in_scene"]);
  EXPECT_LT(std::abs(done["timing"]["worst_ms"].get<double>()), 1.0);
  EXPECT_EQ(done["prefs"], seeded["prefs"]);  // no energy, no record, no award
  EXPECT_FALSE(fs::exists(work / "data" / "replays"));
}

TEST(Practice, AFailRestartsAtTheChosenCheckpointAfterABar) {
  const fs::path work = workDir();
  const Json seeded = run(work, "--scene Stage2 --frames 1");
  std::ofstream(work / "input.txt") << "0.5 tap\n";  // starts the run and never turns
  const Json r = run(work, "--scene Stage2 --checkpoint 1 --practice 75 --input '" +
                               (work / "input.txt").string() + "' --seconds 40");
  const std::string log = logText(r);
  // Each retry starts by itself after its count-in, misses the first turn again, and goes back.
  size_t retries = 0;
  for (size_t at = log.find("practice: again from checkpoint 1"); at != std::string::npos;
       at = log.find("practice: again from checkpoint 1", at + 1))
    ++retries;
  EXPECT_GE(retries, 2u) << log;
  EXPECT_EQ(r["checkpoint"], 1);
  EXPECT_EQ(r["prefs"], seeded["prefs"]);
}

TEST(Practice, NeedsAStage) {
  const fs::path work = workDir();
  const std::string cmd = std::string("'") + BC_BEATCAR + "' --headless --practice 50 > '" +
                          (work / "output.txt").string() + "' 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_THAT(readText(work / "output.txt"), HasSubstr("--practice needs --scene"));
}

}  // namespace
