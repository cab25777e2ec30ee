#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/prefs/prefs_local.h"
#include "platform/time/date.h"

namespace bc {

using prefs_detail::quotedKey;

namespace {

// Writers wait this long for a lock another process holds, then the session goes on in memory:
// a frame must not stall on someone else's transaction.
constexpr int kBusyTimeoutMs = 5;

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

// SQL NULL reads as an empty string. The byte count is asked for after the text, so it measures
// the UTF-8 form just fetched, and building from that count keeps zero bytes inside the value.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Resets a statement and drops its bindings when the scope ends, whatever path it leaves by.
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  // A SELECT left standing on its row would hold a read transaction open, so the reset matters
  // even after success. Clearing the bindings drops the SQLITE_STATIC pointers into the caller's
  // strings, which may die right after the call.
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
  // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
  // and 267 & 0xff gives 11, SQLITE_CORRUPT.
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

// Path += appends without a separator and keeps the extension, so "a.db" with "-wal" gives
// "a.db-wal", the way SQLite names its companions.
std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path out = file;
  out += std::string(suffix);
  return out;
}

// nullopt when it cannot be told (a permission error), which is not the same as absent.
std::optional<bool> pathExists(const std::filesystem::path& p) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(p, ec);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (ec) return std::nullopt;
  return true;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Picks "<file>.corrupt-<stamp>[-n]" such that neither it nor its -wal/-shm/-journal companions
// exist yet; nullopt when the folder cannot be searched.
std::optional<std::filesystem::path> asideName(const std::filesystem::path& file) {
  const LocalDateTime t = localNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  for (int n = 0; n < 10000; ++n) {
    std::string suffix = stamp;
    if (n > 0) suffix += "-" + std::to_string(n);
    const std::filesystem::path candidate = withSuffix(file, suffix);
    bool taken = false;
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
      const auto exists = pathExists(withSuffix(candidate, companion));
      if (!exists) return std::nullopt;
      taken = taken || *exists;
    }
    if (!taken) return candidate;
  }
  return std::nullopt;
}

// Why this process may not write `file` in place, or empty when it may. Checked before SQLite
// touches anything: its "cannot open" does not tell a missing permission from a damaged file.
std::string whyNotWritable(const std::filesystem::path& file) {
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  auto denied = [](const std::filesystem::path& p, int mode) -> std::string {
    if (::access(p.c_str(), mode) == 0 || errno == ENOENT) return {};
    return p.string() + ": " + std::strerror(errno);
  };
  // SQLite creates its -wal and -shm next to the file, so the folder must take new files.
  if (std::string why = denied(dir, W_OK | X_OK); !why.empty()) return why;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (std::string why = denied(withSuffix(file, suffix), R_OK | W_OK); !why.empty()) return why;
  }
  return {};
}

// "file:<path>?immutable=1", the path percent-encoded where a URI would misread it.
std::string immutableUri(const std::filesystem::path& file) {
  std::string out = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "?immutable=1";
}

// Failures of a store that is sound but cannot be written now; a write that meets one moves the
// session to memory instead of losing the value.
bool meansUnwritable(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A default-constructed Failure means success, which is what connect() returns at its end. The
// message is a copy, because the next call on the connection may overwrite SQLite's own text.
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

// Statements go before the connection: sqlite3_close_v2 merely postpones the close while one is
// alive, and open() needs the file released before it renames it. Afterwards all handles are null,
// the state the accessors recognise as having no store.
void SqlitePrefs::disconnect() {
  selectAll_.reset();
  writeText_.reset();
  writeInt_.reset();
  select_.reset();
  db_.reset();
}

SqlitePrefs::Failure SqlitePrefs::connect(const char* target, int openFlags, bool inMemory,
                                          sqlite3* copyFrom) {
  disconnect();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(target, &raw, openFlags, nullptr);
  db_.reset(raw);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) return {rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  if (copyFrom) {
    sqlite3_backup* copy = sqlite3_backup_init(db_.get(), "main", copyFrom, "main");
    if (!copy) return {sqlite3_errcode(db_.get()), dbError()};
    const int stepped = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE) return {stepped, sqlite3_errstr(stepped)};
  }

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
  const bool readOnly = sqlite3_db_readonly(db_.get(), "main") == 1;
  if (!inMemory && !readOnly) {
    // The web keeps files in memory and copies them to IndexedDB after each write: no shared
    // memory for WAL there, so a rollback journal (a copy that stops half way leaves a hot
    // journal, which the next open rolls back).
#ifdef __EMSCRIPTEN__
    constexpr const char* kJournal = "delete";
#else
    constexpr const char* kJournal = "wal";
#endif
    Stmt mode;
    if (const int code = prepare((std::string("PRAGMA journal_mode=") + kJournal).c_str(), mode);
        code != SQLITE_OK) {
      return fail(code);
    }
    const int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW) return fail(step);
    const std::string journal = columnText(mode.get(), 0);
    if (journal != kJournal) {
      // Still durable with synchronous=FULL, only slower; worth a line, not a fallback.
      log_->error("prefs: " + file_.string() + " runs with journal mode \"" + journal +
                  "\" instead of " + kJournal);
    }
  }
  if (const int code =
          sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
      code != SQLITE_OK) {
    return fail(code);
  }
  if (readOnly) return {SQLITE_READONLY, "the file is read-only"};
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

void SqlitePrefs::fallBackToMemory(sqlite3* from) {
  persistent_ = false;
  inTransaction_ = false;
  // The source stays open while its pages are copied, also when it is this store's connection.
  std::unique_ptr<sqlite3, DbCloser> source(from != nullptr && from == db_.get() ? db_.release()
                                                                                 : nullptr);
  Failure f = connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true, from);
  if (f.failed() && from) {
    log_->error("prefs: could not read the stored values (" + f.message +
                "); this session starts from defaults");
    f = connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true, nullptr);
  }
  if (f.failed()) {
    log_->error("prefs: even an in-memory store failed (" + f.message +
                "); preferences are neither kept nor saved");
    disconnect();
  }
}

void SqlitePrefs::switchToMemory(const std::string& why) {
  log_->error("prefs: cannot write " + file_.string() + " (" + why +
              "); this session's progress is kept in memory only");
  // A transaction cut short is rolled back, so the copy holds what was committed; the batch's
  // writes so far are then replayed on top.
  if (inTransaction_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  fallBackToMemory(db_.get());
  for (const PendingWrite& w : batchWrites_) step(w);
}
std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file, Log& log) {
  auto prefs = std::make_unique<SqlitePrefs>(Key{}, file, log);
  const std::string name = file.string();
  const std::string memoryNote = "; this session's progress is kept in memory only";
  constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  constexpr const char* kAllSuffixes[] = {"", "-wal", "-shm", "-journal"};

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    log.error("prefs: cannot create the folder of " + name + " (" + ec.message() + ")" +
              memoryNote);
    prefs->fallBackToMemory(nullptr);
    return prefs;
  }

  // Not damaged, only not ours to write: read what can be read, move nothing.
  if (const std::string why = whyNotWritable(file); !why.empty()) {
    log.error("prefs: cannot write " + why + memoryNote);
    // Immutable: SQLite creates no -wal or -shm for the read and takes no lock.
    const Failure f =
        prefs->connect(immutableUri(file).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, true);
    prefs->fallBackToMemory(f.code == SQLITE_READONLY ? prefs->db_.get() : nullptr);
    return prefs;
  }

  // SQLite merges a WAL into the main file when it closes it and rolls a hot journal back on
  // open, so what it leaves of a damaged store is no longer what was on disk. When companions
  // exist, the files as they are now are copied first; a sound store drops the copy again.
  const std::filesystem::path snapshot = withSuffix(file, ".opening");
  for (const char* suffix : kAllSuffixes) std::filesystem::remove(withSuffix(snapshot, suffix), ec);
  bool needSnapshot = false;
  for (const char* companion : kCompanions)
    needSnapshot = needSnapshot || pathExists(withSuffix(file, companion)).value_or(true);
  std::vector<const char*> snapped;
  auto dropSnapshot = [&] {
    std::error_code ignored;
    for (const char* suffix : snapped)
      std::filesystem::remove(withSuffix(snapshot, suffix), ignored);
  };
  if (needSnapshot) {
    for (const char* suffix : kAllSuffixes) {
      const std::filesystem::path from = withSuffix(file, suffix);
      if (!pathExists(from).value_or(false)) continue;
      std::filesystem::copy_file(from, withSuffix(snapshot, suffix), ec);
      if (ec) {
        log.error("prefs: cannot copy " + from.string() + " before opening it (" + ec.message() +
                  ")" + memoryNote);
        dropSnapshot();
        prefs->fallBackToMemory(nullptr);
        return prefs;
      }
      snapped.push_back(suffix);
    }
  }

  Failure f = prefs->connect(file.c_str(), kReadWrite, false);
  if (!f.failed()) {
    dropSnapshot();
    prefs->persistent_ = true;
    return prefs;
  }
  if (!meansDamaged(f.code)) {
    dropSnapshot();
    log.error("prefs: cannot use " + name + " (" + f.message + ")" + memoryNote);
    // A busy or read-only store can still be read; what it holds is this session's start.
    const int kind = f.code & 0xff;
    prefs->fallBackToMemory(kind == SQLITE_READONLY || kind == SQLITE_BUSY ? prefs->db_.get()
                                                                           : nullptr);
    return prefs;
  }

  // Damaged: keep the old bytes for whoever wants to rescue them, start a fresh store.
  prefs->disconnect();
  const auto aside = asideName(file);
  if (!aside) {
    dropSnapshot();
    log.error("prefs: " + name + " is damaged (" + f.message +
              ") but no free name to keep it under was found" + memoryNote);
    prefs->fallBackToMemory(nullptr);
    return prefs;
  }
  log.error("prefs: " + name + " is damaged or not a database (" + f.message + "); moved to " +
            aside->string() + ", starting a fresh store");
  auto keep = [&](const std::filesystem::path& from, const char* suffix) {
    std::filesystem::rename(from, withSuffix(*aside, suffix), ec);
    if (ec)
      log.error("prefs: cannot move " + from.string() + " aside (" + ec.message() + ")" +
                memoryNote);
    return !ec;
  };
  bool kept = true;
  if (needSnapshot) {
    for (const char* suffix : snapped) kept = kept && keep(withSuffix(snapshot, suffix), suffix);
    // The copy is the rescue; what SQLite left behind goes, or it would be replayed.
    if (kept)
      for (const char* suffix : kAllSuffixes) std::filesystem::remove(withSuffix(file, suffix), ec);
  } else {
    kept = keep(file, "");
    // Journals belong to the old file; left in place, SQLite would replay them into the new one.
    for (const char* companion : kCompanions) {
      const std::filesystem::path from = withSuffix(file, companion);
      if (kept && pathExists(from).value_or(false)) kept = keep(from, companion);
    }
  }
  if (!kept) {
    prefs->fallBackToMemory(nullptr);
    return prefs;
  }

  f = prefs->connect(file.c_str(), kReadWrite, false);
  if (f.failed()) {
    log.error("prefs: cannot create a fresh store at " + name + " (" + f.message + ")" +
              memoryNote);
    prefs->fallBackToMemory(nullptr);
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
  // SQLite would read NULL or a text in the int column as 0 without a word.
  const int column = row.isInt ? 1 : 2;
  const int stored = sqlite3_column_type(stmt, column);
  if (stored != (row.isInt ? SQLITE_INTEGER : SQLITE_TEXT)) {
    log_->error("prefs: key " + quotedKey(key) + " holds a damaged " + kind +
                " value; using the default");
    return false;
  }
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
  // The column is read as 64 bits so that a value written by other means is caught instead of
  // wrapped: 3000000000 exceeds INT_MAX, and a plain cast would typically give -1294967296.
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
  // row.text is a member, not a whole local variable, so a plain return would copy it.
  return std::move(row.text);
}

int SqlitePrefs::step(const PendingWrite& w) {
  sqlite3_stmt* stmt = w.isInt ? writeInt_.get() : writeText_.get();
  if (!stmt) return SQLITE_MISUSE;
  StmtUse use(stmt);
  sqlite3_bind_text(stmt, 1, textOf(w.key), static_cast<int>(w.key.size()), SQLITE_STATIC);
  if (w.isInt) {
    sqlite3_bind_int64(stmt, 2, w.intValue);
  } else {
    sqlite3_bind_text(stmt, 2, textOf(w.text), static_cast<int>(w.text.size()), SQLITE_STATIC);
  }
  // Outside a batch the statement is its own transaction, committed (and with synchronous=FULL,
  // synced to the WAL) before step returns.
  return sqlite3_step(stmt);
}

void SqlitePrefs::wrote() {
  if (afterWrite_) afterWrite_();
}

void SqlitePrefs::write(const PendingWrite& w) {
  if (!writeInt_) {
    log_->error("prefs: no store; key " + quotedKey(w.key) + " not saved");
    return;
  }
  int rc = step(w);
  if (rc != SQLITE_DONE && persistent_ && meansUnwritable(rc)) {
    switchToMemory(dbError());
    rc = step(w);
  }
  if (rc != SQLITE_DONE) {
    log_->error("prefs: cannot write " + std::string(w.isInt ? "int" : "text") + " key " +
                quotedKey(w.key) + " to " + file_.string() + " (" + dbError() + ")");
    return;
  }
  if (!persistent_) return;
  if (batchDepth_ > 0) batchWrites_.push_back(w);
  wrote();
}

void SqlitePrefs::setInt(std::string_view key, int v) {
  write(PendingWrite{std::string(key), true, v, {}});
}

void SqlitePrefs::setString(std::string_view key, std::string_view v) {
  write(PendingWrite{std::string(key), false, 0, std::string(v)});
}

bool SqlitePrefs::exec(const char* sql) {
  return db_ && sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqlitePrefs::beginBatch() {
  if (batchDepth_++ > 0) return;
  batchWrites_.clear();
  // IMMEDIATE takes the write lock now, so no write inside the batch meets a busy store.
  inTransaction_ = exec("BEGIN IMMEDIATE");
  if (!inTransaction_ && persistent_) {
    switchToMemory(dbError());
    inTransaction_ = exec("BEGIN IMMEDIATE");
  }
}

void SqlitePrefs::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  if (inTransaction_) {
    if (!exec("COMMIT")) {
      if (persistent_) {
        switchToMemory(dbError());
      } else {
        log_->error("prefs: cannot commit a batch (" + dbError() + ")");
        exec("ROLLBACK");
      }
    } else {
      inTransaction_ = false;
      if (persistent_) wrote();
    }
  }
  inTransaction_ = false;
  batchWrites_.clear();
}

bool SqlitePrefs::has(std::string_view key) const {
  if (!select_) return false;
  sqlite3_stmt* stmt = select_.get();
  StmtUse use(stmt);
  sqlite3_bind_text(stmt, 1, textOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  return sqlite3_step(stmt) == SQLITE_ROW;
}

bool SqlitePrefs::replaceAll(const std::vector<Entry>& entries) {
  if (!writeInt_ || !writeText_) {
    log_->error("prefs: no store; nothing replaced");
    return false;
  }
  if (batchDepth_ > 0) {
    log_->error("prefs: the store is not replaced inside a batch of writes");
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

// A row with an unknown tag is logged and skipped, and the walk goes on. If a step fails midway,
// the rows gathered so far are still returned.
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
      // No int range check here: a value that getInt() would refuse is listed as stored.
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
