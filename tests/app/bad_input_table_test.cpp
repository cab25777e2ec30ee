// Bad input of every kind against the real executable, headless: damaged stores, damaged scenes,
// oversized input and stored texts, data folders this process may not write. Each case states
// what the player gets (the run goes on or stops with a message), the log line that says why, and
// that nothing stored is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::HasSubstr;

// A file that cannot be opened comes back as an empty string, with no error of its own.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A failed open is fatal but leaves only this function, so the test asks HasFatalFailure
// afterwards. A failed statement is not fatal: the message is still freed and the handle closed
// before the game starts.
void sql(const fs::path& db, const std::string& statement) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, statement.c_str(), nullptr, nullptr, &msg), SQLITE_OK)
      << statement << ": " << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(raw);
}

// A store as a player who has played a while leaves it.
void seasonedStore(const fs::path& db) {
  bc::Log log;
  log.setEchoToStderr(false);
  auto prefs = bc::SqlitePrefs::open(db, log);
  prefs->setInt("ItemDataFlg0", 1);
  prefs->setInt("StageDataFlg0", 1);
  prefs->setInt("ShopItem0", 1);
  prefs->setInt("CurrentCarNo", 0);
  prefs->setInt("MainShandian", 10);
  // A freshly seeded store holds 0 here, so 480 shows whether the old store was kept.
  prefs->setInt("MainZuanshi", 480);
  prefs->setInt("MainFuhuo", 3);
  prefs->setInt("CurrentFinishStage", 0);
  for (int n = 1; n <= 20; ++n) {
    prefs->setString("Stage" + std::to_string(n), n == 1 ? "1#3#100" : "-1#0#0");
    prefs->setString("StageS" + std::to_string(n), n == 1 ? "0#0#0" : "-1#0#0");
  }
}

struct Work {
  fs::path dir, data, db;
};

// exitCode is -1 when the shell did not exit normally. The report stays null when the run wrote
// none and is a discarded value when it does not parse; neither is an object.
struct Outcome {
  int exitCode;
  Json report;
  std::string output;
};

struct Case {
  const char* name;
  std::function<void(const Work&)> damage;
  std::string args;  // after --headless --data-dir --report
  bool runs;         // the run goes on (exit 0) rather than stopping with a message
  const char* says;  // a log (or stderr) line contains this
  std::function<void(const Work&, const Outcome&)> check;
  bool unprivileged = false;  // run without root's power over file modes
};

// gtest finds this through the namespace of Case; without it a failing case is printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Must stay above kCases, which copies it while the globals are initialized in file order.
const std::string kHome = "--scene MainPage --frames 30 --date 2026-03-01";

// Needs a "prefs" object in the report. Callers read the map with at(), which throws on a missing
// key, so a lost key fails the case.
std::map<std::string, Json> storedAfter(const Outcome& o) {
  std::map<std::string, Json> out;
  for (const auto& [k, v] : o.report["prefs"].items()) out[k] = v;
  return out;
}

// Leaves out MainZuanshi, since several cases damage that very key; those that do not check it
// themselves.
void keepsTheWallet(const Work&, const Outcome& o) {
  const auto prefs = storedAfter(o);
  EXPECT_EQ(prefs.at("MainFuhuo"), 3);
  EXPECT_EQ(prefs.at("Stage1"), "1#3#100");
}

// Both strings go into the SQL as they are, so `set` brings its own quotes. An UPDATE that matches
// no row also succeeds: the key must be one that seasonedStore writes.
void damageKey(const Work& w, const std::string& key, const std::string& set) {
  sql(w.db, "UPDATE prefs SET " + set + " WHERE key = '" + key + "'");
}

// Each name is also a test name and a folder name, so it must be unique and made of letters and
// digits. In DiamondsOutOfRange, 1099511627776 is 2^40: it fits SQLite's 64-bit integer but not a
// 32-bit int.
const Case kCases[] = {
    {"DiamondsStoredAsText",
     [](const Work& w) {
       damageKey(w, "MainZuanshi", "kind = 'text', int_value = NULL, text_value = 'lots'");
     },
     kHome, true, "\"MainZuanshi\" holds a text, read as int",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);
       EXPECT_EQ(storedAfter(o).at("MainZuanshi"), "lots");  // reported, never overwritten
     }},
    {"HeartsNull", [](const Work& w) { damageKey(w, "MainFuhuo", "int_value = NULL"); }, kHome,
     true, "\"MainFuhuo\" holds a damaged int value",
     [](const Work&, const Outcome& o) {
       // keepsTheWallet does not fit here: it expects the 3 in MainFuhuo that this case has just
       // removed.
       EXPECT_EQ(storedAfter(o).at("Stage1"), "1#3#100");
       EXPECT_EQ(storedAfter(o).at("MainZuanshi"), 480);
     }},
    {"TextInAnIntColumn", [](const Work& w) { damageKey(w, "MainZuanshi", "int_value = 'abc'"); },
     kHome, true, "\"MainZuanshi\" holds a damaged int value", keepsTheWallet},
    {"DiamondsOutOfRange",
     [](const Work& w) { damageKey(w, "MainZuanshi", "int_value = 1099511627776"); }, kHome, true,
     "outside the int range", keepsTheWallet},
    {"SeedFlagNull", [](const Work& w) { damageKey(w, "ItemDataFlg0", "int_value = NULL"); }, kHome,
     true, "seed flag ItemDataFlg0 is damaged",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);
       EXPECT_EQ(storedAfter(o).at("MainZuanshi"), 480);
       // The flag is set again while the 480 diamonds stay: a damaged flag must not count as a
       // store never seeded.
       EXPECT_EQ(storedAfter(o).at("ItemDataFlg0"), 1);
     }},
    {"StageFlagAsText",
     [](const Work& w) {
       damageKey(w, "StageDataFlg0", "kind = 'text', int_value = NULL, text_value = '1'");
     },
     kHome, true, "seed flag StageDataFlg0 is damaged", keepsTheWallet},
    {"RecordOutOfRange", [](const Work& w) { damageKey(w, "Stage2", "text_value = '1#99#5000'"); },
     kHome, true, "Stage2 holds values out of range",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);
       EXPECT_EQ(storedAfter(o).at("Stage2"), "1#99#5000");
       EXPECT_EQ(storedAfter(o).at("Stage5"), "-1#0#0");  // 99 stars open nothing
     }},
    {"RecordOfTenMegabytes",
     [](const Work& w) { damageKey(w, "Stage2", "text_value = printf('%.*c', 10000000, 'x')"); },
     kHome, true, "bytes in all",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);
       EXPECT_EQ(storedAfter(o).at("Stage2").get<std::string>().size(), 10'000'000u);
       // The stored text has 10,000,000 bytes and the log may reach 65,536, so the log line cannot
       // quote the value in full.
       EXPECT_LT(fs::file_size(w.data / "beatcar.log"), 64u * 1024);
     }},
    {"StoreOfGarbage",
     [](const Work& w) { std::ofstream(w.db, std::ios::trunc) << "not a database at all"; }, kHome,
     true, "is damaged or not a database",
     [](const Work& w, const Outcome& o) {
       int kept = 0;
       for (const auto& e : fs::directory_iterator(w.data))
         if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
           EXPECT_EQ(readBytes(e.path()), "not a database at all");
           ++kept;
         }
       // Exactly one: the damaged file is set aside once, under a new name, and not deleted.
       EXPECT_EQ(kept, 1);
       EXPECT_EQ(storedAfter(o).at("MainZuanshi"), 0);  // a fresh store, seeded
     }},
    {"UnreadableDataFolder",
     [](const Work& w) {
       // The game may run as another user here and writes its report into this folder, so only the
       // data folder below it is closed.
       fs::permissions(w.dir, fs::perms::all);
       fs::permissions(w.data, fs::perms::none);
     },
     kHome, true, "kept in memory only",
     [](const Work& w, const Outcome&) {
       // Opened again first: without root's rights, even asking whether a file exists in a closed
       // folder throws.
       fs::permissions(w.data, fs::perms::all);
       EXPECT_FALSE(fs::exists(w.data / "beatcar.log"));
       sqlite3* raw = nullptr;
       ASSERT_EQ(sqlite3_open(w.db.c_str(), &raw), SQLITE_OK);
       sqlite3_close(raw);
     },
     true},
    {"ReadOnlyStore",
     [](const Work& w) {
       fs::permissions(w.dir, fs::perms::all);
       fs::permissions(w.data, fs::perms::all);
       // Only the file is closed to writing; the folder stays writable, so the file's own mode is
       // what stops the store.
       fs::permissions(w.db,
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     kHome, true, "kept in memory only",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);  // what was stored is this session's start
       // A store that cannot be written is not a damaged one, so it must not be set aside.
       for (const auto& e : fs::directory_iterator(w.data))
         EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
     },
     true},
    {"SceneNumberTooLarge",
     [](const Work& w) {
       std::ofstream(w.dir / "bad.json") << "{\"objects\": [],\n \"x\": 1e400}";
     },
     "--scene BAD --frames 3", false, "bad.json: malformed JSON: at line 2, column 7",
     keepsTheWallet},
    {"SceneNestedTooDeep",
     [](const Work& w) {
       std::ofstream(w.dir / "bad.json") << "{\"objects\": [], \"x\": " << std::string(20000, '[')
                                         << std::string(20000, ']') << "}";
     },
     "--scene BAD --frames 3", false, "nested deeper than 256 levels", keepsTheWallet},
    {"InputTokenOfTenMegabytes",
     [](const Work& w) { std::ofstream(w.dir / "input.txt") << std::string(10'000'000, 'x'); },
     "--scene MainPage --frames 3 --input INPUT", false, "bytes in all",
     [](const Work& w, const Outcome& o) {
       keepsTheWallet(w, o);
       // The message may quote only a small part of the 10,000,000-byte token.
       EXPECT_LT(o.output.size(), 4096u);
     }},
};

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, IsSaidAndLosesNothing) {
  const Case& c = GetParam();
  Work w;
  w.dir =
      fs::path(::testing::TempDir()) / ("bad_input_table-" + std::to_string(::getpid())) / c.name;
  w.data = w.dir / "data";
  w.db = w.data / "prefs.db";
  fs::remove_all(w.dir);
  fs::create_directories(w.data);
  seasonedStore(w.db);
  if (HasFatalFailure()) return;
  c.damage(w);
  // A fatal failure inside the damage step returns from that helper alone; without this check the
  // game would run on an undamaged store.
  if (HasFatalFailure()) return;

  std::string args = c.args;
  // Swaps the first match for a path in single quotes and does nothing without one. The match is
  // case-sensitive, so in "--input INPUT" only the second word is replaced.
  auto replace = [&](const std::string& what, const fs::path& with) {
    if (const auto at = args.find(what); at != std::string::npos)
      args.replace(at, what.size(), "'" + with.string() + "'");
  };
  replace("BAD", w.dir / "bad.json");
  replace("INPUT", w.dir / "input.txt");
  const fs::path report = w.dir / "report.json", out = w.dir / "output.txt";
  const std::string drop = c.unprivileged && ::geteuid() == 0
                               ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                               : "";
  // The shell opens output.txt before setpriv drops the rights, so the output is caught even when
  // the game itself may write nowhere.
  const std::string cmd = drop + "'" BC_BEATCAR "' --headless --data-dir '" + w.data.string() +
                          "' --report '" + report.string() + "' " + args + " > '" + out.string() +
                          "' 2>&1";
  const int status = std::system(cmd.c_str());
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Json(), readBytes(out)};
  if (fs::exists(report)) o.report = Json::parse(readBytes(report), nullptr, false);

  EXPECT_EQ(o.exitCode == 0, c.runs) << o.output.substr(0, 2000);
  EXPECT_THAT(o.output, HasSubstr(c.says)) << o.output.substr(0, 2000);
  if (!c.runs) {
    // Stopped before the store was opened: it is as it was.
    bc::Log log;
    log.setEchoToStderr(false);
    auto prefs = bc::SqlitePrefs::open(w.db, log);
    Json stored = Json::object();
    // Gives the rows the shape the checks read from a report, numbers for ints and strings for
    // texts, so keepsTheWallet serves both kinds of case.
    for (const auto& e : prefs->all()) stored[e.key] = e.isInt ? Json(e.intValue) : Json(e.text);
    o.report["prefs"] = stored;
  }
  ASSERT_TRUE(o.report.is_object()) << o.output.substr(0, 2000);
  c.check(w, o);
  // remove_all has to list and empty this folder, which a case may have left closed.
  fs::permissions(w.data, fs::perms::all);
  fs::remove_all(w.dir);
}

// Puts the case name into the test name, as in Cases/BadInput.IsSaidAndLosesNothing/HeartsNull,
// where gtest would otherwise use the index.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
