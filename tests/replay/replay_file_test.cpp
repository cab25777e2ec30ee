// The replay file: what it keeps survives a write and a read, what is no replay is refused with
// its reason, and the best run is the one with most stars, then rate, then timing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "replay/Replay.h"

namespace {

using replay::Replay;
using ::testing::HasSubstr;

// Checks the replay library by plain function calls, without starting the game. The sample run
// built first feeds three tests: it is written and read back, spoiled in its text to provoke one
// reader error at a time, and held against another version and another stage hash. The ranking and
// path tests make their own small inputs instead. Only the write and read test touches the disk,
// so the tests need no particular order.
Replay sample() {
  Replay r;
  r.version = "1.2.3";
  r.stage = "Stage2";
  r.stageHash = replay::fingerprint("stage bytes");
  r.mode = "special";
  r.checkpoint = 1;
  r.speed = 75;
  r.offsetMs = -40;
  r.car = 2;
  r.events = {{10.0000001, replay::EventKind::Tap},
              {12.5, replay::EventKind::Press},
              {13.25, replay::EventKind::Release}};
  r.turns = {{10.0, 0.25}};
  r.path = {{10.0, 1, 0.25, 2}, {10.1, 1.8, 0.25, 2}};
  r.end = {"fail", 42, 0, 3.5, 13.9, {1.5, 0.25, -7.125}};
  return r;
}

TEST(ReplayFile, WritesAndReadsEveryField) {
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "test-scratch" / "replay_file";
  // Clears what an earlier run left, so the later check for a stray .tmp speaks of this write
  // alone. It also means writeReplay has to create the directory itself.
  std::filesystem::remove_all(dir);
  const Replay r = sample();
  std::string error;
  ASSERT_TRUE(replay::writeReplay(dir / "a.json", r, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "a.json.tmp"));
  const auto back = replay::loadReplay(dir / "a.json", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(replay::replayText(*back), replay::replayText(r));
  EXPECT_EQ(back->events[0].time, 10.0000001);  // music times keep every digit
  EXPECT_EQ(back->end.position[2], -7.125);
}

TEST(ReplayFile, RefusesWhatIsNoReplay) {
  const std::string good = replay::replayText(sample());
  // Works on a copy of the good text and replaces the first match. The check names the missing
  // fragment if the written format changes; replace would then throw on npos.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const struct {
    std::string text, reason;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"prefs\": {}}", "not a Beatcar replay"},
      {with("\"beatcar_replay\":1", "\"beatcar_replay\":2"), "format 2"},
      {with("\"speed\":75", "\"speed\":60"), "speed 60"},
      {with("\"checkpoint\":1", "\"checkpoint\":3"), "checkpoint 3"},
      {with("\"mode\":\"special\"", "\"mode\":\"hard\""), "mode 'hard'"},
      {with("\"mode\":\"special\"", "\"mode\":7"), "member 'mode'"},
      {with("[12.5,\"press\"]", "[9.0,\"press\"]"), "not in time order"},
      {with("[12.5,\"press\"]", "[12.5,\"swipe\"]"), "is not [music seconds"},
      {with("\"result\":\"fail\"", "\"result\":\"won\""), "neither success nor fail"},
      {with("\"position\":[1.5,0.25,-7.125]", "\"position\":[1.5]"), "three numbers"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the next check.
    std::string error;
    EXPECT_FALSE(replay::readReplay(c.text, error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.reason)) << c.text;
  }
}

TEST(ReplayFile, RefusesAnotherVersionOrAChangedStage) {
  const Replay r = sample();
  EXPECT_EQ(replay::refusal(r, "1.2.3", r.stageHash), "");
  EXPECT_THAT(replay::refusal(r, "1.2.4", r.stageHash), HasSubstr("recorded by beatcar 1.2.3"));
  EXPECT_THAT(replay::refusal(r, "1.2.3", replay::fingerprint("stage bytes!")),
              HasSubstr("another Stage2"));
}

TEST(ReplayFile, BetterRunOrdersStarsThenRateThenTiming) {
  auto run = [](const char* result, int stars, int rate, double error) {
    Replay r;
    r.end = {result, rate, stars, error, 0, {0, 0, 0}};
    return r;
  };
  // Each of the first two rows mirrors the other, as do the last two, so the order of arguments is
  // tested too. Stars do not settle success against fail: a success with 0 stars at rate 100 beats
  // a fail with 3 at 99.
  const struct {
    Replay a, b;
    bool aBetter;
  } cases[] = {
      {run("success", 3, 100, 9.0), run("success", 2, 100, 0.0), true},
      {run("success", 2, 100, 0.0), run("success", 3, 100, 9.0), false},
      {run("success", 3, 100, 1.0), run("success", 3, 100, 2.0), true},
      {run("success", 3, 100, 2.0), run("success", 3, 100, 2.0), false},  // a tie keeps the old
      {run("success", 0, 100, 50.0), run("fail", 3, 99, 0.0), true},
      {run("fail", 3, 99, 0.0), run("success", 0, 100, 50.0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(replay::betterRun(c.a, c.b), c.aBetter);
}

TEST(ReplayFile, TheGhostFollowsThePathAndItsHeading) {
  const std::vector<std::array<double, 4>> path = {{0, 0, 0, 0}, {1, 0, 0, 8}, {2, 8, 0, 8}};
  // Rows of the path are time, x, y, z. At 0.5 the point is halfway along +z, so z is 4 and yaw 0;
  // at 1.5 it is halfway along +x, so x is 4 and yaw 90. Times outside the path hold its first or
  // last point, and 5 keeps the last heading.
  const struct {
    double t;
    std::array<double, 3> at;
    double yaw;
  } cases[] = {{-1, {0, 0, 0}, 0}, {0.5, {0, 0, 4}, 0}, {1.5, {4, 0, 8}, 90}, {5, {8, 0, 8}, 90}};
  for (const auto& c : cases) {
    const auto p = replay::pathAt(path, c.t);
    ASSERT_TRUE(p);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(p->position[i], c.at[i], 1e-9) << c.t;
    EXPECT_NEAR(p->yaw, c.yaw, 1e-9) << c.t;
  }
  EXPECT_FALSE(replay::pathAt({}, 1));
}

}  // namespace
