#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <system_error>

#include "platform/prefs/prefs_local.h"
#include "platform/time/date.h"

namespace bc {

using prefs_detail::quotedKey;

namespace {

// Writers retry a locked database this long before the write is reported as failed.
constexpr int kBusyTimeoutMs = 250;

// No CHECK or NOT NULL on the values: quick_check verifies those, and one bad row must cost that
// key, not the whole store. Readers check the tag instead.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT,"
    " int_value INTEGER,"
    " text_value TEXT"
    ") WITHOUT ROWID";

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
const char* textOf(std::string_view s) {
  return s.data() != nullptr ? s.data() : "";
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Resets a statement and drops its bindings when the scope ends, whatever path it leaves by.
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StmtUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// Errors that say the file itself is unusable (as opposed to busy, full or read-only, which a
// fresh file in the same place would not cure and which must not push a good store aside).
bool meansDamaged(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a "prefs" table that is not ours
    case SQLITE_MISMATCH:
      return true;
    default:
      return false;
  }
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path out = file;
  out += std::string(suffix);
  return out;
}

bool pathExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

// Picks "<file>.corrupt-<stamp>[-n]" such that neither it nor its -wal/-shm/-journal companions
// exist yet.
std::filesystem::path asideName(const std::filesystem::path& file) {
  const LocalDateTime t = localNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  for (int n = 0;; ++n) {
    std::string suffix = stamp;
    if (n > 0) suffix += "-" + std::to_string(n);
    const std::filesystem::path candidate = withSuffix(file, suffix);
    if (!pathExists(candidate) && !pathExists(withSuffix(candidate, "-wal")) &&
        !pathExists(withSuffix(candidate, "-shm")) &&
        !pathExists(withSuffix(candidate, "-journal"))) {
      return candidate;
    }
  }
}

}  // namespace

struct SqlitePrefs::Failure {
  int code = SQLITE_OK;
  std::string message;

  bool failed() const { return code != SQLITE_OK; }
};

struct SqlitePrefs::Row {
  bool isInt = false;
  int64_t intValue = 0;
  std::string text;
};

void SqlitePrefs::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqlitePrefs::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

SqlitePrefs::SqlitePrefs(Key, std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(&log) {}

SqlitePrefs::~SqlitePrefs() = default;

std::string SqlitePrefs::dbError() const {
  return db_ ? sqlite3_errmsg(db_.get()) : "no database";
}

void SqlitePrefs::disconnect() {
  selectAll_.reset();
  writeText_.reset();
  writeInt_.reset();
  select_.reset();
  db_.reset();
}

SqlitePrefs::Failure SqlitePrefs::connect(const char* target, bool inMemory) {
  disconnect();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(target, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) return {rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

  auto prepare = [&](const char* sql, Stmt& into) -> int {
    sqlite3_stmt* stmt = nullptr;
    const int code =
        sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    into.reset(stmt);
    return code;
  };
  auto fail = [&](int code) { return Failure{code, dbError()}; };

  // quick_check reads every page, so garbage, truncation and broken b-trees all show up here.
  {
    Stmt check;
    if (const int code = prepare("PRAGMA quick_check", check); code != SQLITE_OK) {
      return fail(code);
    }
    const int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) return fail(step == SQLITE_DONE ? SQLITE_CORRUPT : step);
    const std::string verdict = columnText(check.get(), 0);
    if (verdict != "ok") return {SQLITE_CORRUPT, "integrity check: " + verdict};
  }
  // A "prefs" table of another shape is refused before anything is written to the file, so the
  // file moved aside keeps its exact bytes.
  {
    Stmt probe;
    if (const int code = prepare(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", probe);
        code != SQLITE_OK) {
      return fail(code);
    }
    if (sqlite3_step(probe.get()) != SQLITE_ROW) return fail(sqlite3_errcode(db_.get()));
    if (sqlite3_column_int(probe.get(), 0) > 0) {
      Stmt shape;
      if (const int code =
              prepare("SELECT key, kind, int_value, text_value FROM prefs LIMIT 0", shape);
          code != SQLITE_OK) {
        return fail(code);
      }
    }
  }
  if (!inMemory) {
    Stmt mode;
    if (const int code = prepare("PRAGMA journal_mode=WAL", mode); code != SQLITE_OK) {
      return fail(code);
    }
    const int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW) return fail(step);
    const std::string journal = columnText(mode.get(), 0);
    if (journal != "wal") {
      // Still durable with synchronous=FULL, only slower; worth a line, not a fallback.
      log_->error("prefs: " + file_.string() + " runs with journal mode \"" + journal +
                  "\" instead of WAL");
    }
  }
  if (const int code =
          sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
      code != SQLITE_OK) {
    return fail(code);
  }
  if (const int code = sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, nullptr);
      code != SQLITE_OK) {
    return fail(code);
  }
  const struct {
    const char* sql;
    Stmt& into;
  } statements[] = {
      {"SELECT kind, int_value, text_value FROM prefs WHERE key = ?1", select_},
      {"INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value)"
       " VALUES (?1, 'int', ?2, NULL)",
       writeInt_},
      {"INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value)"
       " VALUES (?1, 'text', NULL, ?2)",
       writeText_},
      {"SELECT key, kind, int_value, text_value FROM prefs ORDER BY key", selectAll_},
  };
  for (const auto& s : statements) {
    if (const int code = prepare(s.sql, s.into); code != SQLITE_OK) return fail(code);
  }
  return {};
}

void SqlitePrefs::fallBackToMemory() {
  persistent_ = false;
  const Failure f = connect(":memory:", true);
  if (f.failed()) {
    log_->error("prefs: even an in-memory store failed (" + f.message +
                "); preferences are neither kept nor saved");
    disconnect();
  }
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file, Log& log) {
  auto prefs = std::make_unique<SqlitePrefs>(Key{}, file, log);
  const std::string name = file.string();
  const char* memoryNote = "; preferences are kept in memory for this session only";

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    log.error("prefs: cannot create the folder of " + name + " (" + ec.message() + ")" +
              memoryNote);
    prefs->fallBackToMemory();
    return prefs;
  }

  Failure f = prefs->connect(file.c_str(), false);
  if (!f.failed()) {
    prefs->persistent_ = true;
    return prefs;
  }
  if (!meansDamaged(f.code)) {
    log.error("prefs: cannot use " + name + " (" + f.message + ")" + memoryNote);
    prefs->fallBackToMemory();
    return prefs;
  }

  // Damaged: keep the old bytes for whoever wants to rescue them, start a fresh store.
  prefs->disconnect();
  const std::filesystem::path aside = asideName(file);
  log.error("prefs: " + name + " is damaged or not a database (" + f.message + "); moved to " +
            aside.string() + ", starting a fresh store");
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    log.error("prefs: cannot move " + name + " aside (" + ec.message() + ")" + memoryNote);
    prefs->fallBackToMemory();
    return prefs;
  }
  // Journals belong to the old file; left in place, SQLite would replay them into the new one.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path from = withSuffix(file, companion);
    if (!pathExists(from)) continue;
    std::filesystem::rename(from, withSuffix(aside, companion), ec);
    if (ec) {
      log.error("prefs: cannot move " + from.string() + " aside (" + ec.message() + ")" +
                memoryNote);
      prefs->fallBackToMemory();
      return prefs;
    }
  }

  f = prefs->connect(file.c_str(), false);
  if (f.failed()) {
    log.error("prefs: cannot create a fresh store at " + name + " (" + f.message + ")" +
              memoryNote);
    prefs->fallBackToMemory();
    return prefs;
  }
  prefs->persistent_ = true;
  return prefs;
}

bool SqlitePrefs::lookup(std::string_view key, Row& row) const {
  if (!select_) return false;
  sqlite3_stmt* stmt = select_.get();
  StmtUse use(stmt);
  sqlite3_bind_text(stmt, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  const int step = sqlite3_step(stmt);
  if (step == SQLITE_DONE) return false;
  if (step != SQLITE_ROW) {
    log_->error("prefs: cannot read key " + quotedKey(key) + " from " + file_.string() + " (" +
                dbError() + "); using the default");
    return false;
  }
  const std::string kind = columnText(stmt, 0);
  if (kind != "int" && kind != "text") {
    log_->error("prefs: key " + quotedKey(key) + " has an unknown type tag; using the default");
    return false;
  }
  row.isInt = kind == "int";
  row.intValue = sqlite3_column_int64(stmt, 1);
  row.text = columnText(stmt, 2);
  return true;
}

int SqlitePrefs::getInt(std::string_view key, int def) const {
  Row row;
  if (!lookup(key, row)) return def;
  if (!row.isInt) {
    log_->error(prefs_detail::typeMismatch(key, false));
    return def;
  }
  if (row.intValue < INT_MIN || row.intValue > INT_MAX) {
    log_->error("prefs: key " + quotedKey(key) + " holds " + std::to_string(row.intValue) +
                ", outside the int range; using the default");
    return def;
  }
  return static_cast<int>(row.intValue);
}

std::string SqlitePrefs::getString(std::string_view key, std::string_view def) const {
  Row row;
  if (!lookup(key, row)) return std::string(def);
  if (row.isInt) {
    log_->error(prefs_detail::typeMismatch(key, true));
    return std::string(def);
  }
  return std::move(row.text);
}

void SqlitePrefs::write(sqlite3_stmt* stmt, std::string_view key, std::string_view what) {
  // Autocommit: the statement is its own transaction, committed (and with synchronous=FULL,
  // synced to the WAL) before step returns.
  const int step = sqlite3_step(stmt);
  if (step != SQLITE_DONE) {
    log_->error("prefs: cannot write " + std::string(what) + " key " + quotedKey(key) + " to " +
                file_.string() + " (" + dbError() + ")");
  }
}

void SqlitePrefs::setInt(std::string_view key, int v) {
  if (!writeInt_) {
    log_->error("prefs: no store; key " + quotedKey(key) + " not saved");
    return;
  }
  sqlite3_stmt* stmt = writeInt_.get();
  StmtUse use(stmt);
  sqlite3_bind_text(stmt, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 2, v);
  write(stmt, key, "int");
}

void SqlitePrefs::setString(std::string_view key, std::string_view v) {
  if (!writeText_) {
    log_->error("prefs: no store; key " + quotedKey(key) + " not saved");
    return;
  }
  sqlite3_stmt* stmt = writeText_.get();
  StmtUse use(stmt);
  sqlite3_bind_text(stmt, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, textOf(v), static_cast<int>(v.size()), SQLITE_STATIC);
  write(stmt, key, "text");
}

bool SqlitePrefs::replaceAll(const std::vector<Entry>& entries) {
  if (!writeInt_ || !writeText_) {
    log_->error("prefs: no store; nothing replaced");
    return false;
  }
  auto exec = [&](const char* sql) {
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  bool ok = exec("BEGIN IMMEDIATE");
  if (ok) ok = exec("DELETE FROM prefs");
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const Entry& e = entries[i];
    sqlite3_stmt* stmt = e.isInt ? writeInt_.get() : writeText_.get();
    StmtUse use(stmt);
    sqlite3_bind_text(stmt, 1, textOf(e.key), static_cast<int>(e.key.size()), SQLITE_STATIC);
    if (e.isInt)
      sqlite3_bind_int64(stmt, 2, e.intValue);
    else
      sqlite3_bind_text(stmt, 2, textOf(e.text), static_cast<int>(e.text.size()), SQLITE_STATIC);
    ok = sqlite3_step(stmt) == SQLITE_DONE;
  }
  if (ok) ok = exec("COMMIT");
  if (!ok) {
    log_->error("prefs: cannot replace the store " + file_.string() + " (" + dbError() +
                "); it is left as it was");
    exec("ROLLBACK");
  }
  return ok;
}

std::vector<Prefs::Entry> SqlitePrefs::all() const {
  std::vector<Entry> out;
  if (!selectAll_) return out;
  sqlite3_stmt* stmt = selectAll_.get();
  StmtUse use(stmt);
  int step;
  while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string kind = columnText(stmt, 1);
    std::string key = columnText(stmt, 0);
    if (kind == "int") {
      out.push_back(Entry{std::move(key), true, sqlite3_column_int64(stmt, 2), {}});
    } else if (kind == "text") {
      out.push_back(Entry{std::move(key), false, 0, columnText(stmt, 3)});
    } else {
      log_->error("prefs: key " + quotedKey(key) + " has an unknown type tag; left out");
    }
  }
  if (step != SQLITE_DONE) {
    log_->error("prefs: cannot list " + file_.string() + " (" + dbError() + ")");
  }
  return out;
}

}  // namespace bc
