// A stage scene opened by name on the command line, without a home-scene visit before it.
//
// The stage's carousel index and headlight setting are read from the home scene's carousel lists
// (ScrollRectHelper.stageName / lightControl, matched by scene name), the store is seeded as the
// home scene seeds it (wallet, stage records, the unlock pass), and the stage index, lights and
// guide-line length are set as a carousel start sets them, so the run's record lands on that
// stage. The start page shows as before (unless a checkpoint is given). A scene that is no carousel
// stage gets no stage index (GmaeAtribute::currentMusicIndex -1) and records nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bc {
class Prefs;
class Log;
}  // namespace bc

// What the home scene file says about its carousel and its shop, as far as a stage start needs.
struct HomeCarouselLists {
  std::vector<std::string> stageName;
  std::vector<std::string> lightControl;
  std::vector<int> unLockValues;
  std::vector<int> carHelpLineNum;  // MainPageController.CarHelpLineNum
  std::optional<int> energyCap;     // MainPageController.TotalShandianNum
};

// Reads the lists from a parsed home scene; members the scene lacks stay empty.
HomeCarouselLists readHomeCarouselLists(const nlohmann::json& homeScene);
// Index of `sceneName` in the carousel, or -1.
int carouselIndexOf(const HomeCarouselLists& lists, const std::string& sceneName);

// The lists a start of `sceneName` needs from the home scene's file, or why they cannot be read
// (nothing is read for a start of the home scene itself). Safe on any thread: a start reads them
// while the stage is parsed.
struct HomeListsRead {
  std::filesystem::path homeScene;
  HomeCarouselLists lists;
  bool readable = true;  // else `error` says why
  std::string error;
};
HomeListsRead readHomeListsFor(const std::filesystem::path& homeScene,
                               const std::string& sceneName);

// The whole start: `homeScene` is the home scene's file (unreadable: logged, and the stage gets
// no index), `mode` "normal" / "special", `checkpoint` also skips the start page.
void prepareDirectStageStart(bc::Prefs& prefs, bc::Log& log, const std::filesystem::path& homeScene,
                             const std::string& sceneName, const std::string& mode,
                             std::optional<int> checkpoint);
// The same with the lists read before.
void prepareDirectStageStart(bc::Prefs& prefs, bc::Log& log, const HomeListsRead& home,
                             const std::string& sceneName, const std::string& mode,
                             std::optional<int> checkpoint);
