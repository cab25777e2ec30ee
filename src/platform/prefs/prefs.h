// Preferences: the game's persistent key-value store of 32-bit ints and texts.
//
// Contract shared by every implementation:
// - Every read names a default; a missing key yields it and is never created by the read.
// - A key holds one type at a time: the last write decides it. Reading it as the other type
//   yields the default and logs one error line.
// - A write is visible to the next read at once.
// - all() lists every stored key in byte order of the key, for the JSON report.
// - Writes between beginBatch() and endBatch() (nestable; use PrefsBatch) are one transaction:
//   after a crash or a kill either all of them are stored or none.
//
// SqlitePrefs keeps the store in one SQLite database (WAL journal, synchronous=FULL). Each write
// outside a batch is its own transaction and durable when the call returns, so a crash or a kill
// never loses a write that returned and never leaves a half-written store. A file that fails its
// integrity check is logged, its bytes as found on disk (with its -wal and -shm) are kept as
// "<file>.corrupt-<yyyyMMdd-HHmmss>" (never deleted or overwritten), and a fresh store takes its
// place. A store that is not damaged but cannot be written (no permission, read-only, locked by
// another process past a few milliseconds, disk full) is left exactly as it is: the session goes
// on in memory from what could be read, unsaved() turns true and the log says why. Damaged stored
// values are logged, never thrown. MemoryPrefs is the same contract without a file.
//
// The Log handed in must outlive the store. Not thread-safe: use from the main loop.
// Depends on: platform/log, SQLite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bc {

class Prefs {
 public:
  struct Entry {
    std::string key;
    bool isInt;
    int64_t intValue;  // when isInt
    std::string text;  // when !isInt
  };

  virtual ~Prefs();

  virtual int getInt(std::string_view key, int def = 0) const = 0;
  virtual void setInt(std::string_view key, int v) = 0;
  virtual std::string getString(std::string_view key, std::string_view def = "") const = 0;
  virtual void setString(std::string_view key, std::string_view v) = 0;
  virtual std::vector<Entry> all() const = 0;  // sorted by key
  // The whole store becomes `entries` (an int entry's value must fit an int), at once: in
  // SqlitePrefs one transaction, so a failure or a crash leaves the old store whole. False (and
  // nothing changed) when it cannot be written.
  virtual bool replaceAll(const std::vector<Entry>& entries) = 0;
  // True when the key holds a value of either type (or a damaged one).
  virtual bool has(std::string_view key) const = 0;

  virtual void beginBatch() {}
  virtual void endBatch() {}
  // True when this session's writes will not outlast it although a file was meant to keep them.
  virtual bool unsaved() const { return false; }
};

// Groups the writes of its lifetime into one transaction.
class PrefsBatch {
 public:
  explicit PrefsBatch(Prefs& prefs) : prefs_(prefs) { prefs_.beginBatch(); }
  ~PrefsBatch() { prefs_.endBatch(); }
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;

 private:
  Prefs& prefs_;
};

class MemoryPrefs final : public Prefs {
 public:
  // With a log, reads of the wrong type are reported there as SqlitePrefs does.
  explicit MemoryPrefs(Log* log = nullptr);

  int getInt(std::string_view key, int def = 0) const override;
  void setInt(std::string_view key, int v) override;
  std::string getString(std::string_view key, std::string_view def = "") const override;
  void setString(std::string_view key, std::string_view v) override;
  std::vector<Entry> all() const override;
  bool replaceAll(const std::vector<Entry>& entries) override;
  bool has(std::string_view key) const override;

 private:
  struct Value {
    bool isInt;
    int intValue;
    std::string text;
  };
  std::map<std::string, Value, std::less<>> values_;
  Log* log_;
};

class SqlitePrefs final : public Prefs {
  struct Key {};  // lets only open() construct

 public:
  static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file, Log& log);

  SqlitePrefs(Key, std::filesystem::path file, Log& log);
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int getInt(std::string_view key, int def = 0) const override;
  void setInt(std::string_view key, int v) override;
  std::string getString(std::string_view key, std::string_view def = "") const override;
  void setString(std::string_view key, std::string_view v) override;
  std::vector<Entry> all() const override;
  bool replaceAll(const std::vector<Entry>& entries) override;
  bool has(std::string_view key) const override;
  void beginBatch() override;
  void endBatch() override;
  bool unsaved() const override { return !persistent_; }

  // False when the session fell back to an in-memory database.
  bool persistent() const { return persistent_; }
  const std::filesystem::path& file() const { return file_; }

  // Called after every write statement and every batch commit; tests use it to stop the process
  // at a chosen write.
  void setAfterWrite(std::function<void()> hook) { afterWrite_ = std::move(hook); }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
  struct Failure;
  struct Row;

  struct PendingWrite {
    std::string key;
    bool isInt;
    int intValue;
    std::string text;
  };

  Failure connect(const char* target, int openFlags, bool inMemory, sqlite3* copyFrom = nullptr);
  void disconnect();
  // Goes on in memory, starting from what `from` holds (when given and readable).
  void fallBackToMemory(sqlite3* from);
  void switchToMemory(const std::string& why);
  bool lookup(std::string_view key, Row& row) const;
  void write(const PendingWrite& w);
  int step(const PendingWrite& w);
  bool exec(const char* sql);
  void wrote();
  std::string dbError() const;

  std::filesystem::path file_;
  Log* log_;
  bool persistent_ = false;
  int batchDepth_ = 0;
  bool inTransaction_ = false;
  // The open batch's writes, replayed into memory when the file fails in the middle of it.
  std::vector<PendingWrite> batchWrites_;
  std::function<void()> afterWrite_;
  // Declared before the statements so they are finalized first.
  std::unique_ptr<sqlite3, DbCloser> db_;
  Stmt select_, writeInt_, writeText_, selectAll_;
};

}  // namespace bc
