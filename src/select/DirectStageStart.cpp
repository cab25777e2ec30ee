/*
 * Prepares a stage opened directly by its scene name. readHomeListsFor skims the home scene file
 * for two components and turns them into HomeCarouselLists; prepareDirectStageStart then looks the
 * stage up there, seeds the store and sets the run's globals. The reading step writes neither
 * prefs nor globals, so it can run ahead of the start, which takes its result and does the
 * writing. A scene outside the carousel gets index -1 and no seeding.
 */
#include "select/DirectStageStart.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/StageRecords.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_skim.h"

namespace {

// The first component of class `name` in the object tree, depth first.
const nlohmann::json* findComponent(const nlohmann::json& object, const std::string& name) {
  if (!object.is_object()) return nullptr;
  if (auto c = object.find("components"); c != object.end() && c->is_array())
    for (const auto& component : *c)
      if (component.is_object() && component.value("class", "") == name) return &component;
  // An object's own components are tried before its children, and the first match ends the search.
  if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
    for (const auto& kid : *kids)
      if (const auto* found = findComponent(kid, name)) return found;
  return nullptr;
}

const nlohmann::json* findInScene(const nlohmann::json& scene, const std::string& name) {
  if (!scene.is_object()) return nullptr;
  if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
    for (const auto& object : *objects)
      if (const auto* found = findComponent(object, name)) return found;
  return nullptr;
}

// Copies an array field into a vector, one output per input: an entry of the wrong type becomes an
// empty string or 0 instead of being dropped, so indexes still line up across the lists. For ints,
// [5, "x", 7] gives 5, 0, 7. A missing component or field gives an empty list.
template <typename T>
std::vector<T> listOf(const nlohmann::json* component, const char* field) {
  std::vector<T> out;
  if (!component) return out;
  auto it = component->find(field);
  if (it == component->end() || !it->is_array()) return out;
  for (const auto& v : *it) {
    if constexpr (std::is_same_v<T, std::string>)
      out.push_back(v.is_string() ? v.get<std::string>() : std::string());
    else
      out.push_back(v.is_number_integer() ? v.get<int>() : 0);
  }
  return out;
}

// The home scene's carousel and controller components as a scene of their own, for
// readHomeCarouselLists(): the home scene is large and read in full when it opens, so a stage
// start only skims it for these two.
std::optional<nlohmann::json> readHomeComponents(const std::filesystem::path& homeScene,
                                                 std::string& error) {
  std::ifstream in(homeScene, std::ios::binary);
  std::string text;
  if (in) {
    in.seekg(0, std::ios::end);
    // tellg() returns -1 on failure, which the max turns into 0 before the cast to an unsigned
    // size.
    text.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // Catches a failed open and a short read alike, since both leave the stream in a failed state.
  if (!in) {
    error = "cannot open it";
    return std::nullopt;
  }
  const auto found =
      bc::skimSceneComponents(text, {"ScrollRectHelper", "MainPageController"}, error);
  if (!found) return std::nullopt;
  nlohmann::json components = nlohmann::json::array();
  for (const std::string& component : *found) {
    // Empty text is not valid JSON, so it is skipped here rather than failing the whole read.
    if (component.empty()) continue;
    auto parsed = bc::parseJson(component, error);
    if (!parsed) return std::nullopt;
    components.push_back(std::move(*parsed));
  }
  // Wraps the components in a single object under "objects", the shape findInScene walks, so the
  // same reader serves a full scene and a skimmed one.
  nlohmann::json holder = nlohmann::json::object();
  holder["components"] = std::move(components);
  nlohmann::json scene = nlohmann::json::object();
  scene["objects"].push_back(std::move(holder));
  return scene;
}

}  // namespace

HomeCarouselLists readHomeCarouselLists(const nlohmann::json& homeScene) {
  HomeCarouselLists lists;
  const nlohmann::json* carousel = findInScene(homeScene, "ScrollRectHelper");
  lists.stageName = listOf<std::string>(carousel, "stageName");
  lists.lightControl = listOf<std::string>(carousel, "lightControl");
  lists.unLockValues = listOf<int>(carousel, "unLockValues");
  const nlohmann::json* home = findInScene(homeScene, "MainPageController");
  lists.carHelpLineNum = listOf<int>(home, "CarHelpLineNum");
  // energyCap stays empty unless the field is an integer, which lets the start fall back to
  // kEnergyCap.
  if (home)
    if (auto cap = home->find("TotalShandianNum"); cap != home->end() && cap->is_number_integer())
      lists.energyCap = cap->get<int>();
  return lists;
}

int carouselIndexOf(const HomeCarouselLists& lists, const std::string& sceneName) {
  // Cards past kMaxStageRecords are not matched, so a returned index stays below that limit. If a
  // name occurs twice, the first card wins.
  const size_t cards = std::min<size_t>(lists.stageName.size(), kMaxStageRecords);
  for (size_t i = 0; i < cards; ++i)
    if (lists.stageName[i] == sceneName) return static_cast<int>(i);
  return -1;
}

HomeListsRead readHomeListsFor(const std::filesystem::path& homeScene,
                               const std::string& sceneName) {
  HomeListsRead read;
  read.homeScene = homeScene;
  // The home scene is no card of its own carousel: a start there reads nothing (it is on the way
  // to the first frame).
  if (homeScene.stem() == sceneName) return read;
  std::string why;
  if (auto scene = readHomeComponents(homeScene, why))
    read.lists = readHomeCarouselLists(*scene);
  else
    read = {homeScene, {}, false, why};
  return read;
}

void prepareDirectStageStart(bc::Prefs& prefs, bc::Log& log, const std::filesystem::path& homeScene,
                             const std::string& sceneName, const std::string& mode,
                             std::optional<int> checkpoint) {
  prepareDirectStageStart(prefs, log, readHomeListsFor(homeScene, sceneName), sceneName, mode,
                          checkpoint);
}

void prepareDirectStageStart(bc::Prefs& prefs, bc::Log& log, const HomeListsRead& home,
                             const std::string& sceneName, const std::string& mode,
                             std::optional<int> checkpoint) {
  // After a failed read the lists are empty, so the lookup below gives -1 and the start goes on
  // without a stage index.
  if (!home.readable)
    log.error("home scene " + home.homeScene.string() + " cannot be read (" + home.error +
              "): no stage is recorded");
  const HomeCarouselLists& lists = home.lists;
  const int index = carouselIndexOf(lists, sceneName);
  if (index < 0) {
    // Set explicitly, so an index left by an earlier stage cannot remain.
    GmaeAtribute::currentMusicIndex = -1;
  } else {
    seedWallet(prefs, lists.energyCap.value_or(kEnergyCap));
    seedStageRecords(prefs);
    openStagesByStars(prefs, static_cast<int>(lists.stageName.size()), lists.unLockValues, &log);
    // A car number outside the list gives length 0: with 3 entries, cars 0 to 2 use their own and
    // car 3 or -1 gets 0.
    const int car = prefs.getInt(prefkey::CurrentCarNo, 0);
    const int helpLine = car >= 0 && static_cast<size_t>(car) < lists.carHelpLineNum.size()
                             ? lists.carHelpLineNum[static_cast<size_t>(car)]
                             : 0;
    // The stage's own facts only: the start page, guide line and hand stay as a direct start
    // has them (the start page shows unless a checkpoint is given).
    const size_t i = static_cast<size_t>(index);
    // lightControl can be shorter than stageName, so its length is checked separately from the
    // card index.
    setStageLights(i < lists.lightControl.size() ? lists.lightControl[i] : "");
    GmaeAtribute::carHelpLineNum = helpLine;
    GmaeAtribute::currentMusicIndex = index;
  }
  // Runs after both branches: mode and checkpoint apply to a scene outside the carousel too.
  applyRunStartOptions(mode, checkpoint);
}
