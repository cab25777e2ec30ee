/*
 * Keeps the settings page's labels in step with the preference store. The store holds the only
 * copy of the offset and the two switches: each handler reads the current value, writes the new
 * one back and refreshes the label, and creation runs the same refresh steps without writing. The
 * per-frame update does one thing besides, the single notice about an old offset, and the about
 * text is built from the configuration when asked for.
 */
#include "daily/MineManager.h"

#include <string>

#include "core/SavedData.h"
#include "daily/MessaageDialogManager.h"
#include "dialogs/HintManager.h"
#include "platform/config/config.h"
#include "platform/prefs/prefs.h"

namespace {
const bc::Color kAdvanceColour{0, 0, 1, 1};
const bc::Color kDelayColour{1, 0, 0, 1};
constexpr int kStep = 100;
}  // namespace

void MineManager::describe(bc::Fields<MineManager>& f) {
  f.required("InfoText", &MineManager::InfoText);
  f.required("TimeText", &MineManager::TimeText);
  f("InfoPlate", &MineManager::InfoPlate);
  f.method("addTimeHandler", &MineManager::addTimeHandler);
  f.method("subTimeHandler", &MineManager::subTimeHandler);
  f.method("ShowAboutDialogHandler", &MineManager::ShowAboutDialogHandler);
  f("MotionText", &MineManager::MotionText)("Page", &MineManager::Page);
  f.method("switchMotionHandler", &MineManager::switchMotionHandler);
  f("GhostText", &MineManager::GhostText);
  f.method("switchGhostHandler", &MineManager::switchGhostHandler);
}

void MineManager::onCreate() {
  showStored();
  showMotion();
  showGhost();
}

void MineManager::onUpdate() {
  // Waits until the page is really visible, so the one notice is not used up while the player is
  // elsewhere.
  if (!Page || !Page->activeInHierarchy()) return;
  bc::Prefs& prefs = *services().prefs;
  if (prefs.has(prefkey::OffsetTimingMarked)) return;
  // Marked before the offset is looked at, so a store with offset 0 is settled as well, and an
  // offset chosen later under the new timing does not bring up the notice.
  prefs.setInt(prefkey::OffsetTimingMarked, 1);
  if (prefs.getInt(prefkey::GameTimeSpan, 0) != 0 && HintManager::instance)
    HintManager::instance->ShowDialog("提示", kOffsetNotice, 0, false, nullptr);
}

void MineManager::showStored() {
  const int span = services().prefs->getInt(prefkey::GameTimeSpan, 0);
  showTime(span);
  InfoTextShow(span);
}

void MineManager::addTimeHandler() {
  showTime(calDoTime(kStep));
}

void MineManager::subTimeHandler() {
  showTime(calDoTime(-kStep));
}

// Updates the direction label and the store itself but leaves the number to the caller, which
// passes the returned value to showTime.
int MineManager::calDoTime(int spanTime) {
  bc::Prefs& prefs = *services().prefs;
  // Saturates at the int limits: 2147483600 plus 100 gives 2147483647, not a negative offset that
  // would flip the direction label.
  const int value = saturatingAdd(prefs.getInt(prefkey::GameTimeSpan, 0), spanTime);
  InfoTextShow(value);
  prefs.setInt(prefkey::GameTimeSpan, value);
  return value;
}

// The sign alone picks the word and colour, so 100 and 2000 look the same here; the amount is
// shown by showTime.
void MineManager::InfoTextShow(int NewGameTimeSpan) {
  // An empty plate under the label at 0 would read as a missing word.
  if (InfoPlate) InfoPlate->setActive(NewGameTimeSpan != 0);
  if (!InfoText) return;
  if (NewGameTimeSpan > 0) {
    InfoText->color = kAdvanceColour;
    InfoText->text = "提前";
  } else if (NewGameTimeSpan < 0) {
    InfoText->color = kDelayColour;
    InfoText->text = "延时";
  } else {
    // Zero says nothing; the colour stays as it last was.
    InfoText->text.clear();
  }
}

void MineManager::switchMotionHandler() {
  bc::Prefs& prefs = *services().prefs;
  // Inverts what reduceMotion reports, the same reading showMotion uses for the label, so a press
  // always flips the state the player sees.
  prefs.setInt(prefkey::ReduceMotion, reduceMotion(&prefs) ? 0 : 1);
  showMotion();
}

void MineManager::switchGhostHandler() {
  bc::Prefs& prefs = *services().prefs;
  prefs.setInt(prefkey::GhostCar, ghostCarOn(&prefs) ? 0 : 1);
  showGhost();
}

void MineManager::showGhost() {
  if (GhostText)
    GhostText->text = ghostCarOn(services().prefs) ? "最佳幽灵车：开" : "最佳幽灵车：关";
}

void MineManager::showMotion() {
  if (MotionText)
    MotionText->text = reduceMotion(services().prefs) ? "减少动态效果：开" : "减少动态效果：关";
}

void MineManager::ShowAboutDialogHandler() {
  if (!MessaageDialogManager::instance) return;
  // Stands in when no configuration is set. It is a local of this function because config may
  // refer to it until the text is built.
  const bc::Config defaults;
  const bc::Config& config = services().config ? *services().config : defaults;
  MessaageDialogManager::instance->ShowDialog("关于游戏", "游戏名称：" + config.aboutTitle +
                                                              "\n制作团队：" + config.aboutTeam +
                                                              "\n客服邮箱：" + config.aboutSupport);
}

void MineManager::showTime(int value) {
  if (TimeText) TimeText->text = std::to_string(value);
}
