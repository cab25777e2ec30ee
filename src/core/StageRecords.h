// Stage progress records: per stage and mode, "status#stars#percent" in the preferences store.
//
// status -1 locked, 0 open, 1 finished; stars the best of a finished run; percent the best
// completion (a failed run counts at most 99, a finish 100). The normal record of the stage at
// index i is "Stage" + (i + 1), its special record "StageS" + (i + 1), for stages 1 to 20.
// An absent record reads as the empty text: no record. A stored text that is not three integers
// is treated as no record (logged once per read, never overwritten), so a damaged store loses
// nothing more than it already has. Fields out of range (status -1..1, stars 0..3, percent
// 0..100) are clamped for reading and logged, the stored text stays; stars that were out of range
// count as none towards unlocks. Text after the third field is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bc {
class Prefs;
class Log;
}  // namespace bc

inline constexpr int kMaxStageRecords = 20;

struct StageRecord {
  int status = -1;
  int stars = 0;
  int percent = 0;
  bool clamped = false;       // some stored field lay out of range
  bool starsClamped = false;  // the stars field did: they count towards nothing
};

std::string stageRecordKey(int stageIndex, bool isNormal);
// A player's imported song: its scene name, "Song" and eight hex digits, is its record's key. Its
// stars open nothing and its finish pays no award.
bool isSongStage(const std::string& sceneName);
// The record of a song run: the best stars and percent so far, finished once finished.
void recordSongRun(bc::Prefs& prefs, const std::string& sceneName, int stars, int percent,
                   bool finished, bc::Log* log = nullptr);
// "1#3#100" -> {1, 3, 100}; the empty text or a malformed one -> nullopt; out of range -> clamped.
std::optional<StageRecord> parseStageRecord(const std::string& text);
std::string formatStageRecord(const StageRecord& r);
// Reads the record under `key`; a malformed text is logged (when a log is given) and reads as none.
std::optional<StageRecord> readStageRecord(const bc::Prefs& prefs, const std::string& key,
                                           bc::Log* log = nullptr);

// Stage seeding in one batch, guarded by the StageDataVersion flag: "CurrentFinishStage" 0, every
// record "-1#0#0" (Stage1, StageS1, Stage2, ...), each only where absent, then the flag.
void seedStageRecords(bc::Prefs& prefs, bc::Log* log = nullptr);
// Stars field of the record under `key` as it counts towards unlocks; 0 without a record.
int stageStars(const bc::Prefs& prefs, const std::string& key, bc::Log* log = nullptr);
// Stars of both records of stages 1 .. stageCount.
int ownedStars(const bc::Prefs& prefs, int stageCount, bc::Log* log = nullptr);
// Opens every locked normal record whose requirement the owned total meets; returns the total.
// A stage without a requirement entry stays as it is.
int openStagesByStars(bc::Prefs& prefs, int stageCount, const std::vector<int>& unLockValues,
                      bc::Log* log = nullptr);

// Every "Stage" / "StageS" record that exists, by key, for the report.
nlohmann::json stageRecordsReport(const bc::Prefs& prefs);
