/*
 * Exports, imports and resets the preference store through JSON files in one folder. Import and
 * reset share a path: the handler asks in the confirm dialog, and on a yes replaceWith first
 * writes a copy of the current store, then swaps the contents, then loads the home scene. A
 * failure at any step before the swap ends the path with a status text and leaves the store alone.
 * The time stamp in the file names is what lets import find the newest export.
 */
#include "daily/SaveDataManager.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "core/SaveFile.h"
#include "dialogs/HintManager.h"
#include "platform/config/config.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/clock.h"

void SaveDataManager::describe(bc::Fields<SaveDataManager>& f) {
  f.required("DataPage", &SaveDataManager::DataPage);
  f.required("StatusText", &SaveDataManager::StatusText);
  f.method("ShowDataPage", &SaveDataManager::ShowDataPage);
  f.method("CloseDataPage", &SaveDataManager::CloseDataPage);
  f.method("ExportHandler", &SaveDataManager::ExportHandler);
  f.method("ImportHandler", &SaveDataManager::ImportHandler);
  f.method("ResetHandler", &SaveDataManager::ResetHandler);
}

void SaveDataManager::ShowDataPage() {
  // Clears the message of an earlier visit, so an old result is not taken for a new one.
  status("");
  if (DataPage) DataPage->setActive(true);
}

void SaveDataManager::CloseDataPage() {
  if (DataPage) DataPage->setActive(false);
}

std::optional<std::filesystem::path> SaveDataManager::saveFolder() const {
  const bc::Config* config = services().config;
  if (!config || config->dataDir.empty()) return std::nullopt;
  return config->dataDir / "saves";
}

std::optional<std::filesystem::path> SaveDataManager::newestSave() const {
  const auto folder = saveFolder();
  if (!folder) return std::nullopt;
  std::optional<std::filesystem::path> best;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty range instead of
  // an exception, and the result is then nullopt.
  for (const auto& e : std::filesystem::directory_iterator(*folder, ec)) {
    const std::string name = e.path().filename().string();
    // Position 0 makes rfind a test of the prefix. The copies set aside begin with "before-", so
    // import does not pick them up.
    if (name.rfind("beatcar-save-", 0) != 0 || e.path().extension() != ".json") continue;
    // The stamp in the name orders them; equal stamps fall back to the name.
    if (!best || name > best->filename().string()) best = e.path();
  }
  return best;
}

std::string SaveDataManager::stamp() const {
  bc::LocalDateTime t;
  if (services().clock) t = services().clock->now();
  char buf[32];
  // Fixed widths with leading zeros make text order equal time order, which newestSave relies on:
  // 5 March 2024, 09:07:03 becomes 20240305-090703.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

void SaveDataManager::status(const std::string& text) {
  if (StatusText) StatusText->text = text;
}

void SaveDataManager::ExportHandler() {
  const auto folder = saveFolder();
  if (!folder || !services().prefs) {
    status("无法导出：没有存档文件夹");
    return;
  }
  const auto file = *folder / ("beatcar-save-" + stamp() + ".json");
  std::string why;
  if (!writeSaveFile(file, *services().prefs, why)) {
    if (services().log) services().log->error("save: " + why);
    status("导出失败：" + why);
    return;
  }
  if (services().log) services().log->info("save: exported to " + file.string());
  status("已导出到：" + file.string());
}

// Returns true only once the copy is written, and the caller must stop on false. The reason
// doubles as the file name's prefix. The store is used without a null check, because both handlers
// check it before they open the dialog.
bool SaveDataManager::keepAside(const char* why) {
  const auto folder = saveFolder();
  std::string error;
  if (!folder || !writeSaveFile(*folder / (std::string(why) + "-" + stamp() + ".json"),
                                *services().prefs, error)) {
    if (services().log) services().log->error("save: cannot keep the current data aside: " + error);
    status("无法另存当前数据，未做更改");
    return false;
  }
  return true;
}

void SaveDataManager::replaceWith(const std::vector<bc::Prefs::Entry>& entries, const char* why) {
  // Must come before replaceAll, since afterwards the old data would exist nowhere.
  if (!keepAside(why)) return;
  if (!services().prefs->replaceAll(entries)) {
    status("存档无法写入，未做更改");
    return;
  }
  if (services().log)
    services().log->info(std::string("save: ") + why + ": the store now holds " +
                         std::to_string(entries.size()) + " keys");
  // Every page reads the store again.
  if (services().scenes) services().scenes->load("MainPage");
}

void SaveDataManager::ImportHandler() {
  if (!services().prefs) return;
  const auto file = newestSave();
  if (!file) {
    const auto folder = saveFolder();
    status("没有可导入的存档：请把 beatcar-save-*.json 放进 " +
           (folder ? folder->string() : std::string("saves")));
    return;
  }
  std::string why;
  // The file is read before the question is asked, so a bad file is reported at once and the
  // player is not asked about something that cannot be done.
  auto entries = loadSaveFile(*file, why);
  if (!entries) {
    if (services().log) services().log->error("save: not imported: " + why);
    status("存档无法读取：" + why);
    return;
  }
  if (!HintManager::instance) return;
  // The parsed entries move into the callback, so what gets imported is what was read just now,
  // even if the file changes or disappears while the dialog is open.
  HintManager::instance->ShowDialog(
      "导入存档", "将用 " + file->filename().string() + " 替换当前数据，当前数据会另存一份", 0,
      true, [this, data = std::move(*entries)] { replaceWith(data, "before-import"); });
}

void SaveDataManager::ResetHandler() {
  if (!services().prefs || !HintManager::instance) return;
  // An empty entry list takes the same route as an import, with the same copy first, and leaves
  // the store with no keys.
  HintManager::instance->ShowDialog("重置存档", "将清除全部进度，当前数据会另存一份", 0, true,
                                    [this] { replaceWith({}, "before-reset"); });
}
