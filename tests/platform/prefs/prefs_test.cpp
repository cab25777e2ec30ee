// The store contract, run against both implementations; the SQLite one is reopened from its file
// wherever the test reopens, so every expectation also holds across launches.
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/prefs_test_support.h"

namespace bc {
namespace {

using test::errorCount;
using test::errorsMentioning;

// Has the same log, prefs and reopen() as SqliteStore, which is all the typed tests use. The log
// is declared first so that it is destroyed after the store holding a pointer to it.
struct MemoryStore {
  Log log;
  std::unique_ptr<MemoryPrefs> prefs;

  MemoryStore() {
    log.setEchoToStderr(false);
    prefs = std::make_unique<MemoryPrefs>(&log);
  }
  void reopen() {}  // nothing outlives the object
};

// Member order matters on destruction: the store closes first, then the log goes, and the folder
// with the database file is removed last.
struct SqliteStore {
  test::TempDir dir;
  Log log;
  std::unique_ptr<SqlitePrefs> prefs;

  SqliteStore() {
    log.setEchoToStderr(false);
    reopen();
  }
  void reopen() {
    // The old store is closed before the new one opens. Assigning alone would open the second
    // connection while the first was still alive, and the values would not be proven to come from
    // the file.
    prefs.reset();
    prefs = SqlitePrefs::open(dir.path() / "prefs.sqlite", log);
    EXPECT_TRUE(prefs->persistent()) << test::dump(log);
  }
};

template <typename Store>
class PrefsContract : public testing::Test {
 protected:
  Store store;
  // Fetch this again after store.reopen(): the SQLite store is a new object then, and an earlier
  // reference dangles.
  Prefs& prefs() { return *store.prefs; }
};

using Stores = testing::Types<MemoryStore, SqliteStore>;
TYPED_TEST_SUITE(PrefsContract, Stores);

// Reads with and without a default, then checks that no key came into being, both in the live
// store and after a reopen. The second getInt passes no default and must give 0, which shows that
// the 7 of the first read was not kept.
TYPED_TEST(PrefsContract, ReadWithDefaultNeverCreatesTheKey) {
  Prefs& p = this->prefs();
  EXPECT_EQ(p.getInt("MainShandian", 7), 7);
  EXPECT_EQ(p.getInt("MainShandian"), 0);
  EXPECT_EQ(p.getString("ShandianDate", "never"), "never");
  EXPECT_EQ(p.getString("ShandianDate"), "");
  EXPECT_TRUE(p.all().empty());
  this->store.reopen();
  EXPECT_TRUE(this->prefs().all().empty());
  EXPECT_EQ(this->prefs().getInt("MainShandian", 7), 7);
  EXPECT_EQ(errorCount(this->store.log), 0);
}

TYPED_TEST(PrefsContract, ValuesAndAwkwardKeysRoundTrip) {
  using Value = std::variant<int, std::string>;
  const std::string big(100 * 1024, 'x');
  // Covers the int limits, quoting, SQL text as a key, multi-byte text and control characters. The
  // strings with an embedded NUL are built with explicit lengths, 10 and 9 bytes, because building
  // from a plain literal would stop at the NUL.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"MainZuanshi", 0},
      {"GameTimeSpan", -100},
      {"Min", INT_MIN},
      {"Max", INT_MAX},
      {"Stage1", std::string("1#3#85")},
      {"ActivityDate", std::string("")},
      {"it's \"quoted\"", std::string("a 'single' and \"double\" quote")},
      {"x'); DROP TABLE prefs; --", 42},
      {"日本語のキー", std::string("値 ünïcödé 🚗")},
      {"", std::string("empty key")},
      {"line\nbreak", std::string("tab\tand\nnewline")},
      {std::string("nul\0inside", 10), std::string("nul\0value", 9)},
      {"Big", big},
  };
  for (const auto& [key, value] : cases) {
    if (const int* i = std::get_if<int>(&value)) {
      this->prefs().setInt(key, *i);
    } else {
      this->prefs().setString(key, std::get<std::string>(value));
    }
  }
  this->store.reopen();
  Prefs& p = this->prefs();
  // The defaults 12345 and "default" match no stored value, so a key that was lost cannot pass as
  // found.
  for (const auto& [key, value] : cases) {
    if (const int* i = std::get_if<int>(&value)) {
      EXPECT_EQ(p.getInt(key, 12345), *i) << key;
    } else {
      EXPECT_EQ(p.getString(key, "default"), std::get<std::string>(value)) << key;
    }
  }

  const auto all = p.all();
  ASSERT_EQ(all.size(), cases.size());
  // Strictly less means both sorted by key and free of duplicates.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key);
  for (const auto& e : all) {
    const auto it =
        std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.first == e.key; });
    ASSERT_NE(it, cases.end()) << e.key;
    if (const int* v = std::get_if<int>(&it->second)) {
      EXPECT_TRUE(e.isInt) << e.key;
      EXPECT_EQ(e.intValue, *v) << e.key;
    } else {
      EXPECT_FALSE(e.isInt) << e.key;
      EXPECT_EQ(e.text, std::get<std::string>(it->second)) << e.key;
    }
  }
  EXPECT_EQ(errorCount(this->store.log), 0) << test::dump(this->store.log);
}

TYPED_TEST(PrefsContract, LastWriteDecidesTheType) {
  Prefs& p = this->prefs();
  p.setInt("Shared", 5);
  p.setString("Shared", "five");
  EXPECT_EQ(p.getString("Shared"), "five");
  // Asking for the wrong type gives the caller's default and logs one error naming the key. The
  // matching read just above logs none, hence the count of 1.
  EXPECT_EQ(p.getInt("Shared", -1), -1);
  EXPECT_EQ(errorsMentioning(this->store.log, "\"Shared\""), 1) << test::dump(this->store.log);

  p.setInt("Shared", 6);
  this->store.reopen();
  Prefs& q = this->prefs();
  EXPECT_EQ(q.getInt("Shared", -1), 6);
  EXPECT_EQ(q.getString("Shared", "d"), "d");
  // The log outlives the reopen, so this counts the earlier mismatch plus the getString on an int
  // just above.
  EXPECT_EQ(errorsMentioning(this->store.log, "\"Shared\""), 2);
  const auto all = q.all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].isInt);
  EXPECT_EQ(all[0].intValue, 6);
}

}  // namespace
}  // namespace bc
