// What only the SQLite store promises: durability, damaged files moved aside, failures logged.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/time/date.h"

namespace bc {
namespace {

namespace fs = std::filesystem;
using test::errorCount;
using test::errorsMentioning;

// Binary mode keeps every byte as stored, which the comparisons of damaged files rely on. A file
// that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// open sees all the bytes.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A second, raw connection to the same file: how another process or a tamperer sees it.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    db_.reset(db);
  }
  void exec(const std::string& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
    // SQLite allocates the message, so it has to go back through sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(msg);
  }
  // Returns the first column of the first row as text, so a stored integer 2 comes back as "2",
  // and no row gives an empty string. The text belongs to the statement, so it is copied before
  // the statement is finalized.
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
};

class SqlitePrefsTest : public testing::Test {
 protected:
  SqlitePrefsTest() { log.setEchoToStderr(false); }

  // Uses the current value of file, so a test can point it elsewhere before calling this. Every
  // store opened here reports to the one shared log.
  std::unique_ptr<SqlitePrefs> open() { return SqlitePrefs::open(file, log); }

  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      // rfind with position 0 can only match at the start, which makes this a prefix test.
      if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) {
        out.push_back(e.path());
      }
    }
    return out;
  }

  // dir must stay above file, whose initializer reads dir.path(), because members are initialized
  // in declaration order.
  test::TempDir dir;
  fs::path file = dir.path() / "prefs.sqlite";
  Log log;
};

TEST_F(SqlitePrefsTest, CreatesItsFolderAndUsesAWriteAheadLog) {
  // Neither of the two folder levels exists yet, so opening the store has to create both.
  file = dir.path() / "data" / "beatcar" / "prefs.sqlite";
  auto prefs = open();
  ASSERT_TRUE(prefs->persistent()) << test::dump(log);
  prefs->setInt("CurrentCarNo", 2);
  RawDb raw(file);
  // Write-ahead mode is recorded in the database file itself, so a second connection reports it
  // too.
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.scalar("SELECT int_value FROM prefs WHERE key = 'CurrentCarNo'"), "2");
  EXPECT_EQ(errorCount(log), 0) << test::dump(log);
}

// Kill a writer with SIGKILL at an arbitrary moment: every write it reported as returned must be
// in the store when it is opened again, and the store must not be damaged.
TEST_F(SqlitePrefsTest, WritesThatReturnedSurviveSigkill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    // With the child's copy of the read end closed, the parent holds the only one. If the parent
    // goes away, the child's next write fails or kills it, so the endless loop cannot outlive the
    // test for long.
    close(fds[0]);
    Log childLog;
    childLog.setEchoToStderr(false);
    auto prefs = SqlitePrefs::open(file, childLog);
    // _exit skips the exit handlers and output buffers that the child inherited from the test
    // process.
    if (!prefs->persistent()) _exit(2);
    for (int32_t i = 1;; ++i) {
      prefs->setInt("Counter", i);
      prefs->setString("Last", std::to_string(i));
      // The number is sent only after both writes have returned, so a report of i promises that
      // Counter and Last had each reached i.
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
  }
  // While the parent kept a write end open, the pipe would never reach end of file, even after the
  // child had died.
  close(fds[1]);
  struct Reaper {  // never leave the writer running, whatever the test does
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};

  int32_t reported = 0;
  // Takes one number from the pipe into reported. It returns false on a timeout, at end of file or
  // on a short read, and leaves reported as it was.
  auto readReport = [&](int timeoutMs) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    int32_t value = 0;
    if (read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return false;
    reported = value;
    return true;
  };
  while (reported < 25) ASSERT_TRUE(readReport(10000)) << "writer stopped at " << reported;
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The child has been waited for, so its pid may be reused. Zero stops Reaper from signalling a
  // stranger.
  reaper.pid = 0;
  ASSERT_TRUE(WIFSIGNALED(status));
  // Reports sent before the kill may still sit in the pipe. They are drained so that reported is
  // the last one the writer made.
  while (readReport(0)) {
  }
  close(fds[0]);

  auto prefs = open();
  ASSERT_TRUE(prefs->persistent());
  const int counter = prefs->getInt("Counter", -1);
  EXPECT_GE(counter, reported);
  EXPECT_LE(counter, reported + 1);  // one more may have committed before it was reported
  const int last = std::stoi(prefs->getString("Last", "-1"));
  EXPECT_GE(last, reported);
  // Counter is written before Last. If 25 was reported and the kill fell between the two writes of
  // 26, Counter is 26 and Last is 25; at other moments they are equal.
  EXPECT_TRUE(last == counter || last == counter - 1) << last << " vs " << counter;
  EXPECT_EQ(errorCount(log), 0) << test::dump(log);
}

TEST_F(SqlitePrefsTest, DamagedFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    void (*damage)(const fs::path& file);
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const fs::path& f) { writeBytes(f, std::string(3000, '\x5a') + "not a database"); }},
      {"truncated header", [](const fs::path& f) { writeBytes(f, "SQLite format 3"); }},
      {"broken page",
       [](const fs::path& f) {
         {
           // The inner scope closes the store before the bytes are read. Closing the last
           // connection moves the write-ahead log into the main file, so the damage lands on real
           // content. The 300 values of 200 characters make at least 60000 bytes, well over the
           // 12288 needed.
           Log quiet;
           quiet.setEchoToStderr(false);
           auto prefs = SqlitePrefs::open(f, quiet);
           for (int i = 0; i < 300; ++i) {
             prefs->setString("Stage" + std::to_string(i), std::string(200, 'a' + i % 26));
           }
         }
         std::string bytes = readBytes(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // The first 4096 bytes, and with them the file header, stay intact, so the file still
         // looks like a database and the damage lies further in.
         for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = '\xff';
         writeBytes(f, bytes);
       }},
      {"someone else's table",
       [](const fs::path& f) {
         RawDb raw(f);
         raw.exec("CREATE TABLE prefs (name TEXT, score REAL)");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's moved-aside file and any leftover log files, so that exactly one
    // rescue is expected each time.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    log.clear();
    c.damage(file);
    // A failed ASSERT inside a damage function returns only from that function, so the test has to
    // stop itself here.
    if (HasFatalFailure()) return;
    const std::string damaged = readBytes(file);

    auto prefs = open();
    EXPECT_TRUE(prefs->persistent());
    EXPECT_GE(errorsMentioning(log, file.string()), 1) << test::dump(log);
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // A plain comparison keeps kilobytes of binary data out of the failure message.
    EXPECT_TRUE(readBytes(aside[0]) == damaged) << "the moved-aside file was changed";
    EXPECT_TRUE(prefs->all().empty());
    prefs->setInt("MainShandian", 10);

    // The store is closed before it is opened again. With a cleared log, the second open must find
    // the replacement healthy: the value is there, nothing is logged and no second file is moved
    // aside.
    prefs.reset();
    log.clear();
    prefs = open();
    EXPECT_EQ(prefs->getInt("MainShandian"), 10);
    EXPECT_EQ(errorCount(log), 0) << test::dump(log);
    EXPECT_EQ(asideFiles().size(), 1u);
  }
}

TEST_F(SqlitePrefsTest, MovingAsideNeverOverwritesAnEarlierRescue) {
  // Occupy every name the move could pick for the next few seconds.
  const int64_t now = toEpochSeconds(localNow());
  std::set<std::string> earlier;
  // The names carry a time in whole seconds, so five of them, from one second before now to three
  // after, cover a move that happens shortly after this loop.
  for (int64_t s = now - 1; s <= now + 3; ++s) {
    const LocalDateTime t = fromEpochSeconds(s);
    char name[64];
    std::snprintf(name, sizeof name, "prefs.sqlite.corrupt-%04d%02d%02d-%02d%02d%02d", t.year,
                  t.month, t.day, t.hour, t.minute, t.second);
    // Each file holds its own name, so one that was overwritten or swapped with another would
    // show.
    writeBytes(dir.path() / name, std::string("rescued ") + name);
    earlier.insert(name);
  }
  writeBytes(file, "definitely not sqlite, take two");

  auto prefs = open();
  ASSERT_TRUE(prefs->persistent()) << test::dump(log);
  // Counts the files whose names were not taken beforehand. Exactly one must exist, holding the
  // damaged bytes.
  int fresh = 0;
  for (const auto& p : asideFiles()) {
    const std::string name = p.filename().string();
    if (earlier.count(name)) {
      EXPECT_EQ(readBytes(p), "rescued " + name);
    } else {
      EXPECT_EQ(readBytes(p), "definitely not sqlite, take two") << name;
      ++fresh;
    }
  }
  EXPECT_EQ(fresh, 1);
}

TEST_F(SqlitePrefsTest, StoreThatCannotBeCreatedFallsBackToMemory) {
  writeBytes(dir.path() / "occupied", "a file where the data folder should be");
  // A regular file stands where a folder is needed, so the folder cannot be created and opening
  // has to fail. The bytes of that file must be unchanged afterwards.
  file = dir.path() / "occupied" / "prefs.sqlite";
  auto prefs = open();
  EXPECT_FALSE(prefs->persistent());
  EXPECT_GE(errorsMentioning(log, file.string()), 1) << test::dump(log);
  prefs->setInt("MainFuhuo", 3);
  EXPECT_EQ(prefs->getInt("MainFuhuo"), 3);
  EXPECT_EQ(readBytes(dir.path() / "occupied"), "a file where the data folder should be");
}

// Another process holding the write lock must not stall a frame nor lose the write: after a few
// milliseconds the session goes on in memory from what the file held, and the file keeps it.
TEST_F(SqlitePrefsTest, LockedStoreGoesOnInMemoryWithEverythingItHeld) {
  auto prefs = open();
  prefs->setInt("MainZuanshi", 100);
  prefs->setString("LoginDate", "2024-01-01");
  RawDb other(file);
  other.exec("BEGIN EXCLUSIVE");
  prefs->setInt("MainZuanshi", 200);
  EXPECT_TRUE(prefs->unsaved());
  EXPECT_EQ(errorsMentioning(log, "kept in memory only"), 1) << test::dump(log);
  EXPECT_EQ(prefs->getInt("MainZuanshi"), 200);
  EXPECT_EQ(prefs->getString("LoginDate"), "2024-01-01");
  prefs->setInt("MainFuhuo", 2);  // later writes go to memory without waiting or logging
  EXPECT_EQ(prefs->getInt("MainFuhuo"), 2);
  EXPECT_EQ(errorCount(log), 1) << test::dump(log);
  other.exec("ROLLBACK");
  EXPECT_EQ(other.scalar("SELECT int_value FROM prefs WHERE key = 'MainZuanshi'"), "100");

  // Locked before the store is opened: the same, from the start.
  other.exec("BEGIN EXCLUSIVE");
  log.clear();
  auto second = open();
  second->setInt("MainZuanshi", 300);
  EXPECT_TRUE(second->unsaved());
  EXPECT_EQ(second->getString("LoginDate"), "2024-01-01");
  EXPECT_EQ(second->getInt("MainZuanshi"), 300);
  other.exec("ROLLBACK");
}

// Runs `body` in a child process without root's power over file modes, so permission cases mean
// the same for every user. The child's exit code is the body's result; a child that does not end
// within a few seconds counts as hung.
int runUnprivileged(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  for (int waited = 0; waited < 1000; ++waited) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 91;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 92;  // hung
}

std::map<std::string, std::string> folderBytes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    out[e.path().filename().string()] = readBytes(e.path());
  }
  return out;
}

// A store this process may not write is not damaged: nothing is moved, this session runs in
// memory from what could be read, and the home page can say so.
TEST_F(SqlitePrefsTest, StoreWithoutWritePermissionRunsInMemoryAndMovesNothing) {
  struct Case {
    const char* name;
    fs::perms folder, store;
    bool readable;  // the stored values are this session's start
  };
  const Case cases[] = {
      {"unreadable data folder", fs::perms::none, fs::perms::owner_read, false},
      {"read-only store file", fs::perms::all,
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
      {"read-only data folder",
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
       fs::perms::all, true},
  };
  fs::permissions(dir.path(), fs::perms::all);  // the child must reach the data folder
  const fs::path data = dir.path() / "data";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    file = data / "prefs.db";
    {
      auto prefs = open();
      prefs->setInt("MainZuanshi", 70);
    }
    const auto before = folderBytes(data);
    fs::permissions(file, c.store);
    fs::permissions(data, c.folder);
    const fs::path childLog = dir.path() / "child.log";
    const int result = runUnprivileged([&] {
      Log quiet;
      quiet.setEchoToStderr(false);
      quiet.openFile(childLog);
      auto prefs = SqlitePrefs::open(file, quiet);
      if (prefs->persistent() || !prefs->unsaved()) return 1;
      if (prefs->getInt("MainZuanshi", -1) != (c.readable ? 70 : -1)) return 2;
      prefs->setInt("MainZuanshi", 90);
      if (prefs->getInt("MainZuanshi") != 90) return 3;
      if (errorsMentioning(quiet, "kept in memory only") != 1) return 4;
      return 0;
    });
    fs::permissions(data, fs::perms::all);
    EXPECT_EQ(result, 0) << readBytes(childLog);
    EXPECT_TRUE(folderBytes(data) == before) << "something was moved or written";
  }
}

// The kept copy of a damaged store is what was on disk, WAL included: SQLite must not get to
// merge the WAL into the file or delete it first.
TEST_F(SqlitePrefsTest, DamagedStoreWithAWriteAheadLogIsKeptByteForByte) {
  {
    auto prefs = open();
    for (int i = 0; i < 300; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "Key%03d", i);
      prefs->setString(key, std::string(200, 'a' + i % 26));
    }
  }
  // A writer killed with its last writes still in the WAL.
  const pid_t pid = fork();
  if (pid == 0) {
    Log quiet;
    quiet.setEchoToStderr(false);
    auto prefs = SqlitePrefs::open(file, quiet);
    prefs->setString("Late", "in the log only");
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  const fs::path wal = fs::path(file.string() + "-wal");
  ASSERT_TRUE(fs::exists(wal));
  std::string bytes = readBytes(file);
  ASSERT_GT(bytes.size(), 4 * 4096u);
  for (std::size_t i = 2 * 4096 + 8; i < 3 * 4096; ++i) bytes[i] = '\xff';
  writeBytes(file, bytes);
  std::map<std::string, std::string> onDisk;
  for (const char* suffix : {"", "-wal", "-shm"})
    onDisk[suffix] = readBytes(file.string() + suffix);

  auto prefs = open();
  EXPECT_TRUE(prefs->persistent()) << test::dump(log);
  std::vector<fs::path> aside = asideFiles();
  std::sort(aside.begin(), aside.end());
  ASSERT_EQ(aside.size(), 3u) << test::dump(log);
  EXPECT_TRUE(readBytes(aside[0]) == onDisk[""]) << "main file changed";
  EXPECT_TRUE(readBytes(aside[1].string()) == onDisk["-shm"]) << aside[1];
  EXPECT_TRUE(readBytes(aside[2].string()) == onDisk["-wal"]) << aside[2];
  EXPECT_TRUE(prefs->all().empty());
  EXPECT_FALSE(fs::exists(file.string() + ".opening"));
}

// A batch reaches the file whole or not at all, wherever the process dies.
TEST_F(SqlitePrefsTest, BatchIsAllOrNothingAtEveryKill) {
  {
    auto prefs = open();
    prefs->setInt("MainZuanshi", 10);
  }
  // Kill points: after each write statement of the batch (1..2) and after its commit (3).
  for (int killAt = 1; killAt <= 3; ++killAt) {
    SCOPED_TRACE("killed after write event " + std::to_string(killAt));
    const pid_t pid = fork();
    if (pid == 0) {
      Log quiet;
      quiet.setEchoToStderr(false);
      auto prefs = SqlitePrefs::open(file, quiet);
      int events = 0;
      prefs->setAfterWrite([&] {
        if (++events == killAt) raise(SIGKILL);
      });
      {
        PrefsBatch batch(*prefs);
        prefs->setString("Stage1", "1#3#100");
        prefs->setInt("MainZuanshi", 60);
      }
      _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    log.clear();
    auto prefs = open();
    const bool committed = killAt == 3;
    EXPECT_EQ(prefs->getString("Stage1", "none"), committed ? "1#3#100" : "none");
    EXPECT_EQ(prefs->getInt("MainZuanshi"), committed ? 60 : 10);
    EXPECT_EQ(errorCount(log), 0) << test::dump(log);
    prefs->setInt("MainZuanshi", 10);
    prefs->setString("Stage1", "");
    RawDb(file).exec("DELETE FROM prefs WHERE key = 'Stage1'");
  }
}

TEST_F(SqlitePrefsTest, TamperedValuesGiveTheDefaultAndALogLine) {
  {
    auto prefs = open();
    prefs->setInt("Big", 1);
    prefs->setInt("Odd", 1);
    prefs->setInt("Fine", 4);
  }
  {
    RawDb raw(file);
    // Applies to this connection only and keeps any CHECK constraint on the table from refusing
    // the two updates that follow.
    raw.exec("PRAGMA ignore_check_constraints = ON");
    // This is 2 to the 40th, which fits SQLite's 64-bit integers but not an int, whose largest
    // value is 2147483647.
    raw.exec("UPDATE prefs SET int_value = 1099511627776 WHERE key = 'Big'");
    raw.exec("UPDATE prefs SET kind = 'float' WHERE key = 'Odd'");
  }
  auto prefs = open();
  EXPECT_EQ(prefs->getInt("Big", 3), 3);
  EXPECT_EQ(prefs->getInt("Odd", 3), 3);
  EXPECT_EQ(prefs->getInt("Fine", 3), 4);
  EXPECT_EQ(errorsMentioning(log, "\"Big\""), 1) << test::dump(log);
  EXPECT_EQ(errorsMentioning(log, "\"Odd\""), 1) << test::dump(log);
  const auto all = prefs->all();  // the report lists what it can read
  // Big is still listed although getInt refuses it, while Odd, whose kind is unknown, is left out.
  // The order is by key.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].key, "Big");
  EXPECT_EQ(all[1].key, "Fine");
}

}  // namespace
}  // namespace bc
