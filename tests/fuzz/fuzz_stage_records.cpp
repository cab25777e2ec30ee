// libFuzzer: stored stage records, read the ways the game reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/StageRecords.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bc::Log log;
  log.setEchoToStderr(false);
  bc::MemoryPrefs prefs(&log);
  seedStageRecords(prefs, &log);
  prefs.setString("Stage1", text);
  prefs.setString("StageS2", text);
  const auto record = readStageRecord(prefs, "Stage1", &log);
  if (record && (record->status < -1 || record->status > 1 || record->stars < 0 ||
                 record->stars > 3 || record->percent < 0 || record->percent > 100))
    __builtin_trap();
  const int owned = openStagesByStars(prefs, 20, {0, 3, 6, 9}, &log);
  if (owned < 0 || owned > 40 * 3) __builtin_trap();
  // The stored text is never rewritten by reading it.
  if (prefs.getString("StageS2") != text) __builtin_trap();
  for (const auto& e : log.entries())
    if (e.text.size() > 1024) __builtin_trap();  // logged values stay bounded
  return 0;
}
