// The home scene's carousel lists against the stage descriptions they are written from: a card
// that drifts from its stage shows the wrong title, previews the wrong music, pays the wrong
// awards or sends the player to a scene that does not exist.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "select/ScrollRectHelper.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// With exceptions turned off, a file that is missing, empty or malformed yields a discarded value
// instead of throwing, so callers test is_discarded() before reading it.
Json readJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

// Searches depth first, an object's own components before its children. The result points into the
// given document, which has to outlive it, and is null when no object in the tree carries the
// component.
const Json* findHelper(const Json& object) {
  if (auto it = object.find("components"); it != object.end())
    for (const Json& c : *it)
      if (c.value("class", "") == "ScrollRectHelper") return &c;
  if (auto it = object.find("children"); it != object.end())
    for (const Json& child : *it)
      if (const Json* h = findHelper(child)) return h;
  return nullptr;
}

TEST(CarouselData, HomeSceneListsMatchTheStageDescriptions) {
  const fs::path assets = BC_ASSET_DIR;
  const Json home = readJson(assets / "scenes" / "MainPage.json");
  ASSERT_FALSE(home.is_discarded()) << "MainPage.json is not JSON";
  const Json* helper = nullptr;
  for (const Json& o : home["objects"])
    if ((helper = findHelper(o))) break;
  ASSERT_NE(helper, nullptr) << "no ScrollRectHelper in MainPage.json";

  const Json& cards = (*helper)["listItem"];
  ASSERT_LE(cards.size(), static_cast<size_t>(ScrollRectHelper::kMaxCards));
  // The lists run in parallel: entry i of each belongs to card i. They may be longer than listItem
  // but not shorter, because the checks below index them by a card number that is only held
  // against cards.size().
  for (const char* list : {"titleList", "stageName", "lightControl", "musicClips", "musicStartTime",
                           "unLockValues", "commonAwardDatas", "firstAwardDatas"}) {
    ASSERT_TRUE(helper->contains(list)) << list;
    EXPECT_GE((*helper)[list].size(), cards.size()) << list;
  }

  std::set<std::string> built;
  for (const auto& entry : fs::directory_iterator(assets / "stages")) {
    if (entry.path().extension() != ".json") continue;
    const Json stage = readJson(entry.path());
    ASSERT_FALSE(stage.is_discarded()) << entry.path();
    // Noted before the carousel test, so a stage that has no card of its own still counts as
    // built.
    built.insert(stage["scene"].get<std::string>());
    if (!stage.contains("carousel")) continue;
    const Json& c = stage["carousel"];
    const size_t i = c["index"].get<size_t>();
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_LT(i, cards.size());
    EXPECT_EQ((*helper)["stageName"][i], stage["scene"]);
    EXPECT_EQ((*helper)["titleList"][i], stage["title"]);
    EXPECT_EQ((*helper)["lightControl"][i], c["lightControl"]);
    // The stage gives a bare track name and the scene a path, so the name "x" has to appear as
    // "music/x.ogg".
    EXPECT_EQ((*helper)["musicClips"][i], "music/" + stage["music"].get<std::string>() + ".ogg");
    EXPECT_FLOAT_EQ((*helper)["musicStartTime"][i].get<float>(), c["previewStart"].get<float>());
    EXPECT_EQ((*helper)["unLockValues"][i], c["unlock"]);
    EXPECT_EQ((*helper)["commonAwardDatas"][i], c["commonAward"]);
    EXPECT_EQ((*helper)["firstAwardDatas"][i], c["firstAward"]);
  }

  // Every playable card leads to a stage the build makes.
  for (const Json& name : (*helper)["stageName"])
    if (name != "-1") {
      // Only possible once the directory loop is over and built holds the scene of each stage.
      EXPECT_TRUE(built.count(name.get<std::string>())) << name;
    }
}

}  // namespace
