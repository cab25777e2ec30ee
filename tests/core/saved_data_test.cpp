/*
 * Checks how the wallet, shop, car and stage records are seeded, topped up, read and spent. The
 * fixture tests open MainPage on a game engine and then look at the prefs, the shared GmaeAtribute
 * state and the page's texts; the others call the wallet and seeding functions directly on a
 * memory or SQLite store. Seeding depends on two flags, ItemDataFlg0 for the wallet and
 * StageDataFlg0 for the stages, each of which marks its part as done. The tests on SQLite close
 * the store and open it again before checking, so they see what reached the disk.
 */
#include <climits>
#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/SavedData.h"
#include "core/StageRecords.h"
#include "support/game_engine.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each starts with its own engine.
// GmaeAtribute is static and not part of it, so the tests open the page before reading it.
struct SavedDataTest : ::testing::Test {
  bctest::GameEngine g;
};

TEST_F(SavedDataTest, FirstLaunchSeedsWalletShopStagesAndHandsOverCarZero) {
  g.open("MainPage");
  bc::Prefs& p = g.prefs();
  // The -1 default tells a seeded 0 from a key that was never written.
  EXPECT_EQ(p.getInt("MainShandian", -1), 10);
  EXPECT_EQ(p.getInt("MainZuanshi", -1), 0);
  EXPECT_EQ(p.getInt("MainFuhuo", -1), 0);
  EXPECT_EQ(p.getInt("ShopItem0", -1), 1);
  EXPECT_EQ(p.getInt("CurrentCarNo", -1), 0);
  EXPECT_EQ(p.getInt("CurrentFinishStage", -1), 0);
  EXPECT_EQ(p.getInt("ItemDataFlg0", -1), 1);
  EXPECT_EQ(p.getInt("StageDataFlg0", -1), 1);
  EXPECT_EQ(p.getString("ShandianDate"), "2026-01-01");
  // Stage 1 needs no stars and opens at once; the rest stay locked.
  EXPECT_EQ(p.getString("Stage1"), "0#0#0");
  EXPECT_EQ(p.getString("StageS1"), "-1#0#0");
  for (int n = 2; n <= 20; ++n) {
    EXPECT_EQ(p.getString("Stage" + std::to_string(n)), "-1#0#0") << n;
    EXPECT_EQ(p.getString("StageS" + std::to_string(n)), "-1#0#0") << n;
  }
  // Twenty stages are seeded and no more: the default comes back because this key does not exist.
  EXPECT_EQ(p.getString("Stage21", "absent"), "absent");
  EXPECT_EQ(GmaeAtribute::currentOwnStars, 0);
  ASSERT_TRUE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "Car0");
  EXPECT_EQ(g.text("/Canvas/Energy"), "10/10");
  EXPECT_EQ(g.text("/Canvas/Diamonds"), "0");
  EXPECT_EQ(g.text("/Canvas/Hearts"), "0/10");
}

TEST_F(SavedDataTest, SeededStoreIsNeverSeededAgain) {
  bc::Prefs& p = g.prefs();
  g.open("MainPage");
  // These values all differ from the seeded ones, so a second seeding on the next open would show
  // in the checks below.
  p.setInt("MainZuanshi", 70);
  p.setInt("CurrentCarNo", 1);
  p.setString("Stage1", "1#3#100");
  p.setInt("CurrentFinishStage", 2);
  g.open("MainPage");
  EXPECT_EQ(p.getInt("MainZuanshi"), 70);
  EXPECT_EQ(p.getString("Stage1"), "1#3#100");
  EXPECT_EQ(p.getInt("CurrentFinishStage"), 2);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "Car1");
}

TEST_F(SavedDataTest, DailyEnergyTopUpComparesDates) {
  struct Case {
    const char* name;
    int energy;  // -1: absent
    const char* lastDate;
    int want;
  } cases[] = {
      {"new day raises a low amount", 3, "2025-12-31", 10},
      {"same day keeps it", 3, "2026-01-01", 3},
      {"rewards above the cap are kept", 12, "2025-12-31", 12},
      {"no date yet counts as a new day", 3, nullptr, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate engine for each case, so that no date or energy carries over from the case
    // before.
    bctest::GameEngine e;
    // With the flag set, opening the page is not a first run, and the energy given by the case is
    // what the top-up finds.
    e.prefs().setInt("ItemDataFlg0", 1);  // seeded long ago
    e.prefs().setInt("MainShandian", c.energy);
    if (c.lastDate) e.prefs().setString("ShandianDate", c.lastDate);
    e.open("MainPage");
    // The top-up raises to 10 and never lowers: on a new day 3 becomes 10, but 12 stays 12. The
    // date moves to today in both cases.
    EXPECT_EQ(e.prefs().getInt("MainShandian"), c.want);
    EXPECT_EQ(e.prefs().getString("ShandianDate"), "2026-01-01");
  }
}

TEST_F(SavedDataTest, TopUpHappensOncePerDateAcrossHomeVisits) {
  g.open("MainPage");
  g.prefs().setInt("MainShandian", 4);
  g.open("MainPage");  // same day: no top-up
  EXPECT_EQ(g.prefs().getInt("MainShandian"), 4);
  // One second past midnight is enough, since the dates are compared and not the hours passed.
  g.t.clock.setStart(*bc::parseDateTime("2026-01-02T00:00:01"));
  g.open("MainPage");
  EXPECT_EQ(g.prefs().getInt("MainShandian"), 10);
  EXPECT_EQ(g.prefs().getString("ShandianDate"), "2026-01-02");
}

TEST_F(SavedDataTest, StoredCarNumberOutsideTheListFallsBackWithoutRewriting) {
  g.prefs().setInt("ItemDataFlg0", 1);
  g.prefs().setInt("CurrentCarNo", 9);
  g.open("MainPage");
  ASSERT_TRUE(GmaeAtribute::currentCarObj);
  EXPECT_EQ(GmaeAtribute::currentCarObj->name(), "Car0");
  // Only the choice of car falls back to Car0. The stored 9 stays as it was, and the log's last
  // entry names it.
  EXPECT_EQ(g.prefs().getInt("CurrentCarNo"), 9);
  ASSERT_FALSE(g.t.log.entries().empty());
  EXPECT_NE(g.t.log.entries().back().text.find("CurrentCarNo 9"), std::string::npos);
}

// Both ends of the range are tried: INT_MAX - 1 plus 5 would pass the top by 4, and INT_MIN + 1
// minus 5 would pass the bottom by 4. The result and the stored value must both stop at the limit.
TEST(WalletAddition, SaturatesInsteadOfWrapping) {
  struct Case {
    int stored, add, want;
  } cases[] = {{5, 3, 8},
               {INT_MAX - 1, 5, INT_MAX},
               {INT_MAX, INT_MAX, INT_MAX},
               {INT_MIN + 1, -5, INT_MIN}};
  for (const auto& c : cases) {
    bc::MemoryPrefs p;
    p.setInt("MainZuanshi", c.stored);
    EXPECT_EQ(addToStoredInt(p, "MainZuanshi", c.add), c.want);
    EXPECT_EQ(p.getInt("MainZuanshi"), c.want);
  }
}

// A damaged seed flag is not a first run: whatever form the damage takes, the flag is repaired and
// only absent keys are seeded; diamonds, hearts, the car and every stage record stay.
TEST(Seeding, DamagedFlagRepairsItselfAndOverwritesNothing) {
  // Each entry is the SET part of an SQL UPDATE run on both flag rows: wrong numbers, a number too
  // wide for an int, a missing value, the wrong kind and no kind at all.
  const char* damages[] = {
      "int_value = 0",
      "int_value = 7",
      "int_value = 1099511627776",  // outside the int range
      "int_value = NULL",
      "kind = 'text', int_value = NULL, text_value = '1'",
      "kind = NULL",
  };
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "seed_flag_test";
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    std::filesystem::remove_all(dir);
    bc::Log log;
    log.setEchoToStderr(false);
    {
      // The block closes this store before the raw SQLite connection below edits the same file.
      auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
      seedWallet(*store);
      seedStageRecords(*store);
      store->setInt("MainZuanshi", 480);
      store->setInt("MainFuhuo", 3);
      store->setInt("CurrentCarNo", 2);
      store->setString("Stage1", "1#3#100");
      store->setInt("CurrentFinishStage", 4);
      store->setString("Stage7", "");  // an emptied record is still a record
    }
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
      for (const char* flag : {"ItemDataFlg0", "StageDataFlg0"}) {
        const std::string sql =
            "UPDATE prefs SET " + std::string(damage) + " WHERE key = '" + flag + "'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
      }
      // One wallet key and one stage key are removed, so the repair has something to seed next to
      // the values it must leave alone.
      EXPECT_EQ(sqlite3_exec(db, "DELETE FROM prefs WHERE key IN ('MainShandian', 'StageS9')",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
    // Cleared so that the count at the end sees only what the two repairs log.
    log.clear();
    // The expected 2 matches the CurrentCarNo stored above, which the repair must not reset to 0.
    EXPECT_EQ(seedWallet(*store, 10, &log), 2);
    seedStageRecords(*store, &log);
    EXPECT_EQ(store->getInt("MainZuanshi"), 480);
    EXPECT_EQ(store->getInt("MainFuhuo"), 3);
    EXPECT_EQ(store->getString("Stage1"), "1#3#100");
    // The default tells the emptied record, which must stay empty, from a missing one.
    EXPECT_EQ(store->getString("Stage7", "absent"), "");
    EXPECT_EQ(store->getInt("CurrentFinishStage"), 4);
    EXPECT_EQ(store->getInt("MainShandian", -1), 10);  // absent, so seeded
    EXPECT_EQ(store->getString("StageS9"), "-1#0#0");
    EXPECT_EQ(store->getInt("ItemDataFlg0"), 1);
    EXPECT_EQ(store->getInt("StageDataFlg0"), 1);
    int damageLines = 0;
    for (const auto& e : log.entries())
      damageLines += e.text.find("is damaged") != std::string::npos;
    // One line for each of the two flags.
    EXPECT_EQ(damageLines, 2);
  }
  std::filesystem::remove_all(dir);
}

TEST(Wallet, NegativeBalanceCountsAsZeroWhenSpending) {
  bc::MemoryPrefs p;
  bc::Log log;
  log.setEchoToStderr(false);
  p.setInt("MainZuanshi", -7);
  p.setInt("MainFuhuo", 2);
  EXPECT_EQ(spendableBalance(p, "MainZuanshi", &log), 0);
  EXPECT_EQ(spendableBalance(p, "MainFuhuo", &log), 2);
  // Only the negative balance is logged; reading the 2 hearts adds no entry.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("MainZuanshi holds -7"), std::string::npos);
  EXPECT_EQ(p.getInt("MainZuanshi"), -7);  // read as 0, never rewritten by the check
}

// A store that is killed after `budget` writes: later writes never reach the disk.
class KilledAfter final : public bc::Prefs {
 public:
  // The inner store is held by reference and must outlive this object. Reads go straight to it, so
  // the seeding sees exactly the writes that got through.
  KilledAfter(bc::Prefs& inner, int budget) : inner_(inner), budget_(budget) {}
  int getInt(std::string_view k, int d) const override { return inner_.getInt(k, d); }
  std::string getString(std::string_view k, std::string_view d) const override {
    return inner_.getString(k, d);
  }
  void setInt(std::string_view k, int v) override {
    // Past the budget the write is dropped without a word to the caller, so seedWallet runs to its
    // end as if it had been stored.
    if (budget_-- > 0) inner_.setInt(k, v);
  }
  void setString(std::string_view k, std::string_view v) override {
    if (budget_-- > 0) inner_.setString(k, v);
  }
  std::vector<Entry> all() const override { return inner_.all(); }
  bool replaceAll(const std::vector<Entry>& entries) override {
    // The whole replacement costs one write. With the budget used up, && stops before the inner
    // store is touched and the result is false.
    return budget_-- > 0 && inner_.replaceAll(entries);
  }
  bool has(std::string_view k) const override { return inner_.has(k); }

 private:
  bc::Prefs& inner_;
  int budget_;
};

// The seed flag is written last, so a seeding cut short anywhere is completed after a restart.
TEST(WalletSeeding, InterruptedSeedingIsRepeatedAfterRestart) {
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "wallet_seeding_test";
  // Budget 0 loses every write, 5 loses only the flag, and 6 lets the whole seeding through.
  for (int budget = 0; budget <= 6; ++budget) {
    SCOPED_TRACE("killed after " + std::to_string(budget) + " writes");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    bc::Log log;
    log.setEchoToStderr(false);
    {
      auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
      KilledAfter dying(*store, budget);
      seedWallet(dying);
    }
    auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
    // Five wallet and shop writes come first: the flag reaches the disk only after all of them.
    EXPECT_EQ(store->getInt("ItemDataFlg0", 0) == 1, budget >= 6);
    // The second seeding stands for the restart. Whatever the budget was, the store must end with
    // the same full set of values: the missing ones filled in, the flag set.
    EXPECT_EQ(seedWallet(*store), 0);
    EXPECT_EQ(store->getInt("ItemDataFlg0", 0), 1);
    EXPECT_EQ(store->getInt("ShopItem0", 0), 1);
    EXPECT_EQ(store->getInt("MainShandian", -1), 10);
    EXPECT_EQ(store->getInt("MainZuanshi", -1), 0);
    EXPECT_EQ(store->getInt("MainFuhuo", -1), 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
