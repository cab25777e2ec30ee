/*
 * Tests the stage records, kept in the preferences as "status#stars#percent", where status -1 is
 * locked and 0 is open. They follow a record from parsing and seeding through star counting to the
 * pass that unlocks stages by the stars owned. Most work on an in-memory store; the last opens the
 * MainPage scene and checks that the same counting and unlocking happen there.
 */
#include <gtest/gtest.h>

#include "core/StageRecords.h"
#include "support/game_engine.h"

namespace {

TEST(StageRecord, ParsesThreeDecimalFieldsAndRejectsTheRest) {
  // Three complete integers are needed and later fields are ignored, even "x". Values are clamped
  // to -1..1, 0..3 and 0..100, so "2#4#101#x" reads as 1, 3, 100. A number too large for an int is
  // rejected, not clamped.
  struct Case {
    const char* text;
    bool ok;
    int status, stars, percent;
  } cases[] = {
      {"1#3#100", true, 1, 3, 100},
      {"0#0#57", true, 0, 0, 57},
      {"-1#0#0", true, -1, 0, 0},
      {"1#2#3#4", true, 1, 2, 3},
      {"", false, 0, 0, 0},
      {"1#2", false, 0, 0, 0},
      {"a#b#c", false, 0, 0, 0},
      {" 1#2#3", false, 0, 0, 0},
      {"1#2#", false, 0, 0, 0},
      {"99999999999#0#0", false, 0, 0, 0},
      // Out of range: clamped for reading.
      {"1#99#5000", true, 1, 3, 100},
      {"-7#-3#-100", true, -1, 0, 0},
      {"2#4#101#x", true, 1, 3, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parseStageRecord(c.text);
    ASSERT_EQ(r.has_value(), c.ok);
    // The zeros in a rejected row are only filler.
    if (!r) continue;
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->stars, c.stars);
    EXPECT_EQ(r->percent, c.percent);
  }
  EXPECT_EQ(formatStageRecord({0, 0, 57}), "0#0#57");
  // The index counts from 0 and the key from 1: index 19 in special mode gives "StageS20".
  EXPECT_EQ(stageRecordKey(0, true), "Stage1");
  EXPECT_EQ(stageRecordKey(19, false), "StageS20");
}

TEST(StageRecord, SeedingWritesFortyLockedRecordsOnce) {
  bc::MemoryPrefs p;
  seedStageRecords(p);
  int records = 0;
  // Twenty normal and twenty special keys make the 40. The seeding marker shares their prefix and
  // has to be left out.
  for (const auto& e : p.all())
    if (e.key.rfind("Stage", 0) == 0 && e.key != "StageDataFlg0") {
      ++records;
      EXPECT_EQ(e.text, "-1#0#0") << e.key;
    }
  EXPECT_EQ(records, 40);
  EXPECT_EQ(p.getInt("StageDataFlg0"), 1);
  EXPECT_EQ(p.getInt("CurrentFinishStage", -1), 0);

  p.setString("Stage1", "1#3#100");
  p.setInt("CurrentFinishStage", 4);
  // Seeding again over changed values must not wipe progress.
  seedStageRecords(p);
  EXPECT_EQ(p.getString("Stage1"), "1#3#100");
  EXPECT_EQ(p.getInt("CurrentFinishStage"), 4);
}

// A record with impossible stars opens nothing: they count as none, the text stays as stored,
// and each read says so once.
TEST(StageRecord, OutOfRangeRecordsAreClampedLoggedAndNeverUnlock) {
  bc::MemoryPrefs p;
  bc::Log log;
  log.setEchoToStderr(false);
  seedStageRecords(p);
  p.setString("Stage1", "1#99#5000");
  p.setString("StageS1", "-7#-3#-100");
  // Clamping would read Stage1 as 3 stars, enough to open Stage2 at its requirement of 1. The
  // count takes 0 instead, so Stage2 stays locked.
  EXPECT_EQ(ownedStars(p, 20, &log), 0);
  EXPECT_EQ(openStagesByStars(p, 20, {0, 1, 3}, &log), 0);
  EXPECT_EQ(p.getString("Stage2"), "-1#0#0");
  EXPECT_EQ(p.getString("Stage1"), "1#99#5000");
  // The two passes above have logged already; clearing leaves just the line of the single read
  // below.
  log.clear();
  const auto r = readStageRecord(p, "Stage1", &log);
  ASSERT_TRUE(r);
  EXPECT_EQ(formatStageRecord(*r), "1#3#100");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("Stage1 holds values out of range"), std::string::npos);
}

TEST(StageRecord, OwnedStarsCountBothModesOfTheCardsOnly) {
  bc::MemoryPrefs p;
  bc::Log log;
  log.setEchoToStderr(false);
  p.setString("Stage1", "1#3#100");
  p.setString("StageS1", "1#3#100");
  p.setString("Stage2", "1#2#100");
  p.setString("StageS2", "0#0#40");
  p.setString("Stage3", "garbage");  // counts nothing and is left as it is
  p.setString("Stage4", "1#3#100");  // beyond the three cards
  // 3 + 3 + 2 + 0 = 8; counting Stage4 too would give 11.
  EXPECT_EQ(ownedStars(p, 3, &log), 8);
  EXPECT_EQ(stageStars(p, "StageS9", &log), 0);  // absent
  EXPECT_EQ(p.getString("Stage3"), "garbage");
  // Only the malformed Stage3 is reported; absent records such as StageS9 stay silent.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("Stage3"), std::string::npos);
}

TEST(StageRecord, UnlockPassOpensNormalRecordsByOwnedStars) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> before;
    // Entry i is the number of stars Stage(i+1) needs. With 2 + 3 = 5 owned, {0, 3, 6} opens
    // Stage2 but not Stage3.
    std::vector<int> requirements;
    int owned;
    std::vector<std::pair<const char*, const char*>> after;
  } cases[] = {
      {"fresh store: only the free stage opens",
       {},
       {0, 3, 6},
       0,
       {{"Stage1", "0#0#0"}, {"Stage2", "-1#0#0"}, {"Stage3", "-1#0#0"}, {"StageS1", "-1#0#0"}}},
      {"stars of both modes count",
       {{"Stage1", "1#2#100"}, {"StageS1", "1#3#100"}},
       {0, 3, 6},
       5,
       {{"Stage1", "1#2#100"}, {"Stage2", "0#0#0"}, {"Stage3", "-1#0#0"}, {"StageS2", "-1#0#0"}}},
      {"a record below its requirement is never locked again",
       {{"Stage3", "0#0#20"}},
       {0, 3, 6},
       0,
       {{"Stage3", "0#0#20"}}},
      {"a stage without a requirement entry stays locked", {}, {0}, 0, {{"Stage2", "-1#0#0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bc::MemoryPrefs p;
    seedStageRecords(p);
    for (auto [k, v] : c.before) p.setString(k, v);
    // Returns the stars owned, not the number of stages opened.
    EXPECT_EQ(openStagesByStars(p, 3, c.requirements), c.owned);
    for (auto [k, v] : c.after) EXPECT_EQ(p.getString(k), v) << k;
  }
}

TEST(StageRecord, CarouselCountsStarsIntoTheSharedTotal) {
  bctest::GameEngine g;
  // Sets the marker that seeding leaves, so the store passes for one already seeded.
  g.prefs().setInt("StageDataFlg0", 1);
  g.prefs().setString("Stage1", "1#3#100");
  g.prefs().setString("StageS1", "1#3#100");
  g.prefs().setString("Stage2", "-1#0#0");
  g.prefs().setString("Stage3", "-1#0#0");
  // The records must be in place first, because opening the scene does the counting and unlocking.
  g.open("MainPage");
  EXPECT_EQ(GmaeAtribute::currentOwnStars, 6);
  EXPECT_EQ(ScrollRectHelper::instance->getCurrentOwnStars(), 6);
  EXPECT_EQ(g.prefs().getString("Stage2"), "0#0#0");
  EXPECT_EQ(g.prefs().getString("Stage3"), "0#0#0");
}

}  // namespace
