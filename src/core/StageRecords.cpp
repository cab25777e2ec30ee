/*
 * Keeps progress as small texts in the preferences store and derives stage unlocks from them. A
 * stored text goes through readStageRecord(), which leaves the parsing to parseStageRecord() and
 * logs damage; star counts, unlocking and song runs build on that result. Records have to be
 * seeded before unlocking can open them, because openStagesByStars() skips a stage without a
 * readable record. Reading alone changes nothing in the store.
 */
#include "core/StageRecords.h"

#include <algorithm>

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/TextFields.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/prefs/prefs.h"

std::string stageRecordKey(int stageIndex, bool isNormal) {
  return (isNormal ? prefkey::Stage : prefkey::StageS) + std::to_string(stageIndex + 1);
}

std::optional<StageRecord> parseStageRecord(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const auto parts = splitText(text);
  if (parts.size() < 3) return std::nullopt;
  const auto status = parseDecimal(parts[0]);
  const auto stars = parseDecimal(parts[1]);
  const auto percent = parseDecimal(parts[2]);
  if (!status || !stars || !percent) return std::nullopt;
  // "1#5#100" reads as {1, 3, 100} with both flags set. `clamped` covers all three fields and
  // `starsClamped` only the stars, because stageStars() refuses clamped stars but still accepts
  // good stars beside a clamped percent.
  StageRecord r{std::clamp(*status, -1, 1), std::clamp(*stars, 0, 3), std::clamp(*percent, 0, 100)};
  r.starsClamped = r.stars != *stars;
  r.clamped = r.starsClamped || r.status != *status || r.percent != *percent;
  return r;
}

std::string formatStageRecord(const StageRecord& r) {
  return std::to_string(r.status) + "#" + std::to_string(r.stars) + "#" + std::to_string(r.percent);
}

std::optional<StageRecord> readStageRecord(const bc::Prefs& prefs, const std::string& key,
                                           bc::Log* log) {
  const std::string text = prefs.getString(key, "");
  auto record = parseStageRecord(text);
  // An empty text means no record, which is normal and stays out of the log.
  if (!record && !text.empty() && log)
    log->error("stage record " + key + " is not status#stars#percent: " + bc::cappedForLog(text) +
               "; left as it is");
  if (record && record->clamped && log)
    log->error("stage record " + key + " holds values out of range: " + bc::cappedForLog(text) +
               "; read as " + formatStageRecord(*record));
  return record;
}

void seedStageRecords(bc::Prefs& prefs, bc::Log* log) {
  if (seedFlagSet(prefs, GmaeAtribute::StageDataVersion, log)) return;
  bc::PrefsBatch batch(prefs);
  seedIfAbsent(prefs, prefkey::CurrentFinishStage, 0);
  // Two records for each of the 20 stages, 40 keys in all, whatever number of stages the game has.
  for (int i = 0; i < kMaxStageRecords; ++i) {
    seedIfAbsent(prefs, stageRecordKey(i, true), "-1#0#0");
    seedIfAbsent(prefs, stageRecordKey(i, false), "-1#0#0");
  }
  prefs.setInt(GmaeAtribute::StageDataVersion, 1);
}

int stageStars(const bc::Prefs& prefs, const std::string& key, bc::Log* log) {
  const auto record = readStageRecord(prefs, key, log);
  return record && !record->starsClamped ? record->stars : 0;
}

int ownedStars(const bc::Prefs& prefs, int stageCount, bc::Log* log) {
  int total = 0;
  for (int i = 0; i < stageCount; ++i) {
    total = saturatingAdd(total, stageStars(prefs, stageRecordKey(i, true), log));
    total = saturatingAdd(total, stageStars(prefs, stageRecordKey(i, false), log));
  }
  return total;
}

int openStagesByStars(bc::Prefs& prefs, int stageCount, const std::vector<int>& unLockValues,
                      bc::Log* log) {
  // Totalled once before the loop, so every stage is measured against the same number. With 12
  // stars and requirements {0, 5, 15}, locked stages 1 and 2 open and stage 3 stays locked.
  const int owned = ownedStars(prefs, stageCount, log);
  for (int i = 0; i < stageCount; ++i) {
    // Also keeps the index used below inside the vector.
    if (static_cast<size_t>(i) >= unLockValues.size()) break;
    const std::string key = stageRecordKey(i, true);
    const auto record = readStageRecord(prefs, key, log);
    if (record && record->status == -1 && owned >= unLockValues[static_cast<size_t>(i)])
      prefs.setString(key, "0#0#0");
  }
  return owned;
}

nlohmann::json stageRecordsReport(const bc::Prefs& prefs) {
  nlohmann::json records = nlohmann::json::object();
  for (const auto& e : prefs.all()) {
    const std::string_view normal(prefkey::Stage);
    // Records are texts, so int entries are skipped; rfind() at position 0 is a prefix test.
    if (e.isInt || e.key.rfind(normal, 0) != 0) continue;
    // "Stage" or "StageS" followed by a number only, not "StageDataFlg0" and the like.
    std::string_view rest(e.key);
    rest.remove_prefix(normal.size());
    // "StageS12" leaves "S12" and then "12", which is kept; a bare "Stage" leaves nothing and is
    // dropped below.
    if (!rest.empty() && rest.front() == 'S') rest.remove_prefix(1);
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) continue;
    records[e.key] = e.text;
  }
  return records;
}

bool isSongStage(const std::string& s) {
  // The length test comes first, so that begin() + 4 is valid. Only lowercase hex passes:
  // "Song0a1b2c3d" does, "Song0A1B2C3D" does not.
  return s.size() == 12 && s.rfind("Song", 0) == 0 &&
         std::all_of(s.begin() + 4, s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void recordSongRun(bc::Prefs& prefs, const std::string& sceneName, int stars, int percent,
                   bool finished, bc::Log* log) {
  // A first run starts from an open record, not from the struct's default of locked.
  const StageRecord old = readStageRecord(prefs, sceneName, log).value_or(StageRecord{0, 0, 0});
  const int status = finished || old.status == 1 ? 1 : 0;
  // Each field keeps its best on its own: "1#2#100" followed by a failed run with 0 stars at 40
  // percent stays "1#2#100".
  prefs.setString(sceneName,
                  formatStageRecord({status, std::max(old.stars, std::clamp(stars, 0, 3)),
                                     std::max(old.percent, std::clamp(percent, 0, 100))}));
}
