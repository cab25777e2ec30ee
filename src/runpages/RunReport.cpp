/*
 * Gathers the last run's outcome, shared state and saved records; the outcome is static, so no
 * live page is needed.
 */
#include "runpages/ShowPageManager.h"

#include "core/GmaeAtribute.h"
#include "core/StageRecords.h"

void addRunPagesReport(nlohmann::json& report, const bc::Prefs& prefs) {
  report["result"] = ShowPageManager::lastResult;
  report["rate"] = ShowPageManager::lastRate;
  report["stars"] = GmaeAtribute::stars;
  report["checkpoint"] = GmaeAtribute::currentStageCheckPoint;
  report["shared"] = sharedStateReport();
  report["records"] = stageRecordsReport(prefs);
}
