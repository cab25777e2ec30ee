/*
 * Enters the folder's component classes in the registry, each paired with a string name.
 */
#include "daily/register_daily.h"

#include "daily/ActivityDialogManager.h"
#include "daily/AwardManager.h"
#include "daily/CalibrationPage.h"
#include "daily/LanguageSetting.h"
#include "daily/LicencePage.h"
#include "daily/MessaageDialogManager.h"
#include "daily/MessageManager.h"
#include "daily/MineManager.h"
#include "daily/SaveDataManager.h"
#include "daily/SoundSettings.h"

void registerDailyComponents(bc::ComponentRegistry& registry) {
  // Each string repeats the class name exactly as the code spells it, "MessaageDialogManager"
  // included. The string does not follow when a class is renamed, so changing one alters the key
  // that the registry holds for that class.
  registry.add<MineManager>("MineManager");
  registry.add<SoundSettings>("SoundSettings");
  registry.add<AwardManager>("AwardManager");
  registry.add<MessageManager>("MessageManager");
  registry.add<MessaageDialogManager>("MessaageDialogManager");
  registry.add<ActivityDialogManager>("ActivityDialogManager");
  registry.add<LanguageSetting>("LanguageSetting");
  registry.add<SaveDataManager>("SaveDataManager");
  registry.add<LicencePage>("LicencePage");
  registry.add<CalibrationPage>("CalibrationPage");
}
