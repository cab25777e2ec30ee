/*
 * Joins the game folders to the executable: it registers their scene classes, prepares a start,
 * resets process-wide statics and fills the report. A start comes in two halves: readStartLists
 * launches a background read and returns its future, and applyStartOptions later takes that future
 * over and waits for it.
 */
#include "app/game_components.h"

#include "platform/audio/time_stretch.h"
#include "platform/log/log.h"
#include "platform/object/services.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/task/background.h"

// Game folders' registration headers are included here, one line each.
#include "app/HomeReport.h"
#include "core/AwardLists.h"
#include "core/GmaeAtribute.h"
#include "daily/register_daily.h"
#include "decor/AudioVisable.h"
#include "decor/DecorComponents.h"
#include "dialogs/HintManager.h"
#include "home/MainPageController.h"
#include "platform/scene/world.h"
#include "run/Follow.h"
#include "run/MainLine.h"
#include "run/RunComponents.h"
#include "run/RunReport.h"
#include "runpages/ShowPageManager.h"
#include "scenery/SceneryComponents.h"
#include "select/DirectStageStart.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"
#include "select/ScrollRectHelper.h"
#include "songs/SongsPage.h"

namespace beatcar {

void registerGameComponents(bc::ComponentRegistry& registry) {
  // One call per game folder, e.g. registerRunComponents(registry);
  registerRunComponents(registry);
  registerSelectComponents(registry);
  registerDialogComponents(registry);
  registerHomeComponents(registry);
  registerRunpagesComponents(registry);
  registerDailyComponents(registry);
  registerSceneryComponents(registry);
  registerDecorComponents(registry);
  registerSongsComponents(registry);
}

// The home file's path and the scene option are copied into the task, so it holds no reference to
// the options or the scene manager while it runs. If fileFor finds nothing for MainPage, the bare
// file name stands in.
std::future<HomeListsRead> readStartLists(const Options& options, const bc::SceneManager& scenes) {
  const auto home = scenes.fileFor("MainPage");
  return bc::startInBackground([home = home.value_or("MainPage.json"), scene = options.scene] {
    return readHomeListsFor(home, scene);
  });
}

void applyStartOptions(const Options& options, const bc::Services& services,
                       std::future<HomeListsRead> homeLists) {
  // get() blocks until the background read is done, rethrows an exception stored in the future and
  // leaves it empty, so one future serves one start.
  prepareDirectStageStart(*services.prefs, *services.log, homeLists.get(), options.scene,
                          options.mode, options.checkpoint);
  if (!options.practice) return;
  int speed = *options.practice;
  // Only speeds below 100 depend on the time stretcher. A request for 75 without it logs the
  // reason and practises at 100 instead of giving up the start.
  if (std::string why; speed < 100 && !bc::TimeStretch::available(why)) {
    services.log->error("practice: slower speeds are unavailable: " + why);
    speed = 100;
  }
  startPractice(speed, options.checkpoint.value_or(0));
}

// A new process-wide static needs a reset here or in restoreSharedStateDefaults, or its value
// carries over from one run to the next.
void restoreGameStatics() {
  restoreSharedStateDefaults();
  LoadingManager::nextSceneName = LoadingManager::kFirstNextScene;
  MainLine::watchedRun.reset();
  LoadingCard::nextStageTitle.clear();
  LoadingCard::nextStageCover.reset();
  LoadingCard::nextTip = 0;
  AwardLists::lastCommonAwardDatas.clear();
  AwardLists::lastFirstAwardDatas.clear();
  ShowPageManager::lastResult = ShowPageManager::kNoResult;
  ShowPageManager::lastRate = 0;
  AudioVisable::_audioBandBuffer = {};
  Follow::smoothTime = Follow::kSmoothTime;
}

void addGameReport(nlohmann::json& report, const bc::Services& services) {
  addRunPagesReport(report, *services.prefs);
  addRunReport(report);
  addHomeReport(report);
}

}  // namespace beatcar
