/*
 * Turns environment variables into process kills at chosen disk writes. Two independent hooks are
 * armed at install time, one before a replay file's rename and one after a store write event, and
 * each keeps its own count. The store hook writes its count and dump files before raising the
 * signal, because SIGKILL leaves no chance to flush anything later.
 */
#include "app/crash_points.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/prefs/prefs.h"
#include "replay/Replay.h"

namespace beatcar {

namespace {

// What another process would find in the store now: only committed rows.
nlohmann::json committedRows(const std::string& file) {
  nlohmann::json rows = nlohmann::json::object();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM prefs", -1, &stmt,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        if (!key) continue;
        if (kind && std::string(kind) == "int") {
          rows[key] = sqlite3_column_int64(stmt, 2);
        } else {
          rows[key] = text ? text : "";
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  // SQLite usually hands back a handle even when the open fails, so the close stands outside the
  // success branch.
  sqlite3_close(db);
  return rows;
}

}  // namespace

void installCrashPoints(bc::SqlitePrefs& prefs) {
  // BC_CRASH_REPLAY_AT=N: stop at the N-th replay file written, its bytes on the disk under the
  // temporary name and not yet renamed.
  if (const char* replayAt = std::getenv("BC_CRASH_REPLAY_AT")) {
    // Static, so the lambda can read it without a capture. Unparsable text gives 0, which the
    // count, starting at 1, does not match.
    static long killReplayAt = 0;
    killReplayAt = std::strtol(replayAt, nullptr, 10);
    replay::WriteHook::beforeRename = [](const std::filesystem::path&) {
      static long writes = 0;
      if (++writes == killReplayAt) std::raise(SIGKILL);
    };
  }
  const char* at = std::getenv("BC_CRASH_AT");
  const char* dump = std::getenv("BC_CRASH_DUMP");
  const char* count = std::getenv("BC_CRASH_COUNT");
  const long killAt = at ? std::strtol(at, nullptr, 10) : 0;
  // A count file alone still installs the callback: killAt is then 0 while events is already 1 at
  // its first comparison, so writes are counted and nothing is killed.
  if (killAt <= 0 && !count) return;
  prefs.setAfterWrite([killAt, dump = std::string(dump ? dump : ""),
                       count = std::string(count ? count : ""), file = prefs.file().string(),
                       events = 0L]() mutable {
    ++events;
    if (!count.empty()) std::ofstream(count, std::ios::trunc) << events << "\n";
    if (events != killAt) return;
    if (!dump.empty()) std::ofstream(dump, std::ios::trunc) << committedRows(file).dump() << "\n";
    std::raise(SIGKILL);
  });
}

}  // namespace beatcar
