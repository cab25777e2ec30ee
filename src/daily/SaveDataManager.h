// The settings page's "我的数据" page: export the save data to a file, import one back, reset.
//
// Files live in the "saves" folder of the data dir (the configuration's dataDir). Export writes
// "beatcar-save-<yyyyMMdd-HHmmss>.json" there and names it. Import takes the newest
// "beatcar-save-*.json" of the folder; reset empties the store. Both ask first in the confirm
// dialog, and before changing anything keep the current store aside as
// "before-import-<stamp>.json" / "before-reset-<stamp>.json" in the same folder; a file that does
// not read as a save (see core/SaveFile.h), or a store that cannot be written, changes nothing
// and is said on the status line. After an import or a reset the home scene loads again, so
// every page shows the new data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class SaveDataManager : public bc::Behaviour {
 public:
  bc::Object* DataPage = nullptr;
  bc::Text* StatusText = nullptr;

  static void describe(bc::Fields<SaveDataManager>& f);

  void ShowDataPage();
  void CloseDataPage();
  void ExportHandler();
  void ImportHandler();
  void ResetHandler();

  // The folder, or nullopt when no data dir is configured.
  std::optional<std::filesystem::path> saveFolder() const;
  // The newest "beatcar-save-*.json" of the folder.
  std::optional<std::filesystem::path> newestSave() const;

 private:
  std::string stamp() const;
  bool keepAside(const char* why);
  void replaceWith(const std::vector<bc::Prefs::Entry>& entries, const char* why);
  void status(const std::string& text);
};
