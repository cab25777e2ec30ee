// Preferences: the game's persistent key-value store of 32-bit ints and texts.
//
// Contract shared by every implementation:
// - Every read names a default; a missing key yields it and is never created by the read.
// - A key holds one type at a time: the last write decides it. Reading it as the other type
//   yields the default and logs one error line.
// - A write is visible to the next read at once.
// - all() lists every stored key in byte order of the key, for the JSON report.
//
// SqlitePrefs keeps the store in one SQLite database (WAL journal, synchronous=FULL). Each write is
// its own transaction and durable when the call returns, so a crash or a kill never loses a write
// that returned and never leaves a half-written store. A file that cannot be opened or fails its
// integrity check is logged, moved aside to "<file>.corrupt-<yyyyMMdd-HHmmss>" (never deleted or
// overwritten) and replaced by a fresh store; if even that fails, or the file is merely busy or
// unwritable, the session runs on an in-memory store and says so in the log. Failed writes and
// damaged stored values are logged, never thrown. MemoryPrefs is the same contract without a file.
//
// The Log handed in must outlive the store. Not thread-safe: use from the main loop.
// Depends on: platform/log, SQLite.
#pragma once

#include <cstdint>
#include <filesystem>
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

  // False when the session fell back to an in-memory database.
  bool persistent() const { return persistent_; }
  const std::filesystem::path& file() const { return file_; }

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

  Failure connect(const char* target, bool inMemory);
  void disconnect();
  void fallBackToMemory();
  bool lookup(std::string_view key, Row& row) const;
  void write(sqlite3_stmt* stmt, std::string_view key, std::string_view what);
  std::string dbError() const;

  std::filesystem::path file_;
  Log* log_;
  bool persistent_ = false;
  // Declared before the statements so they are finalized first.
  std::unique_ptr<sqlite3, DbCloser> db_;
  Stmt select_, writeInt_, writeText_, selectAll_;
};

}  // namespace bc
