// Save files: what the store exports reads back into the same store, through the real SQLite
// store's all-at-once replacement; files that are not saves are refused whole.
#include "core/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Round trip: export, empty the store, add a stray key, import, then compare with the entries
// taken before the export.
TEST(SaveFile, AnExportImportsBackIntoAnEmptiedStore) {
  const auto dir = bctest::testScratchDir("save_file");
  bc::Log log;
  log.setEchoToStderr(false);
  auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
  // 2147483647 is the largest int, so the top of the accepted range is covered. The text values
  // below add a quote, a newline and non-ASCII characters, which have to survive the JSON.
  store->setInt("MainZuanshi", 2147483647);
  store->setInt("GameTimeSpan", -300);
  store->setString("LoginDate", "2026-12-24");
  store->setString("名字", "引号\"与\n换行");
  const auto before = store->all();

  std::string why;
  ASSERT_TRUE(writeSaveFile(dir / "saves" / "beatcar-save-1.json", *store, why)) << why;
  EXPECT_FALSE(fs::exists(dir / "saves" / "beatcar-save-1.json.part"));
  // Emptied first, so that nothing compared later can be left over from the original rows.
  ASSERT_TRUE(store->replaceAll({}));
  EXPECT_TRUE(store->all().empty());
  // This key is not in the save, so the import has to remove it; a plain merge would leave it
  // behind and change the size checked below.
  store->setInt("LeftOver", 1);

  auto entries = loadSaveFile(dir / "saves" / "beatcar-save-1.json", why);
  ASSERT_TRUE(entries) << why;
  ASSERT_TRUE(store->replaceAll(*entries));
  // Closing and reopening makes the comparison read what reached the disk.
  store.reset();
  auto reopened = bc::SqlitePrefs::open(dir / "prefs.db", log);
  const auto after = reopened->all();
  // Fatal on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(after.size(), before.size()) << "what was not in the file is gone";
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(after[i].key);
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].isInt, before[i].isInt);
    EXPECT_EQ(after[i].intValue, before[i].intValue);
    EXPECT_EQ(after[i].text, before[i].text);
  }
  fs::remove_all(dir);
}

TEST(SaveFile, WhatIsNotASaveIsRefusedWithItsReason) {
  const struct {
    const char* name;
    std::string text;
    // Only a part of the reported reason. The last case is 5 MiB of spaces, which is not JSON
    // either, so expecting the size message means that the size must be judged before parsing.
    const char* why;
  } cases[] = {
      {"not JSON", "{\"beatcar_save\": 1,", "not a JSON object"},
      {"a list", "[1, 2]", "not a JSON object"},
      {"another file", R"({"datas": []})", "not a Beatcar save file"},
      {"a later version", R"({"beatcar_save": 2, "prefs": {}})", "version 2"},
      {"no values", R"({"beatcar_save": 1})", "'prefs' is missing"},
      {"a value of another kind", R"({"beatcar_save": 1, "prefs": {"a": 1.5}})",
       "key 'a': neither an int nor a text"},
      {"null", R"({"beatcar_save": 1, "prefs": {"a": null}})", "neither an int nor a text"},
      {"too large an int", R"({"beatcar_save": 1, "prefs": {"a": 2147483648}})",
       "outside the int range"},
      {"too small an int", R"({"beatcar_save": 1, "prefs": {"a": -2147483649}})",
       "outside the int range"},
      {"an empty key", R"({"beatcar_save": 1, "prefs": {"": 1}})", "a key is empty"},
      {"too large", std::string(5u << 20, ' '), "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(readSaveFile(c.text, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // -2147483648 is the lowest int and must be accepted, while the table's -2147483649, one below
  // it, is refused.
  std::string why;
  auto ok = readSaveFile(R"({"beatcar_save": 1, "prefs": {"a": -2147483648, "b": "x"}})", why);
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(ok->size(), 2u);
}

TEST(SaveFile, AFailedReplacementLeavesTheStoreWhole) {
  const auto dir = bctest::testScratchDir("save_file");
  bc::Log log;
  log.setEchoToStderr(false);
  auto store = bc::SqlitePrefs::open(dir / "prefs.db", log);
  store->setInt("MainZuanshi", 50);
  // A second connection holds the write lock: the replacement cannot begin.
  auto other = bc::SqlitePrefs::open(dir / "prefs.db", log);
  {
    bc::PrefsBatch hold(*other);
    other->setInt("Other", 1);
    // Had this gone through, the balance would be 0 and "Other" would be gone. The batch is still
    // open here and ends with the block, before the two reads below.
    EXPECT_FALSE(store->replaceAll({{"MainZuanshi", true, 0, {}}}));
  }
  EXPECT_EQ(store->getInt("MainZuanshi", 0), 50);
  EXPECT_EQ(store->getInt("Other", 0), 1);
  fs::remove_all(dir);
}

}  // namespace
