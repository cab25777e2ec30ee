#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"
#include "support/game_engine.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Records the percent label as each frame draws it, the frame of the switch included.
struct ShownLabels : bc::FrameSystem {
  std::vector<std::string> labels;
  void render(bc::World& w) override {
    if (const bc::Object* o = w.findByPath("/Canvas/Bar/ProText"))
      labels.push_back(o->get<bc::Text>()->text);
  }
};

// The shipped loading scene, with small scenes to load from it written to a scratch folder.
struct LoadingTest : ::testing::Test {
  bc::UiSystem ui;  // lays the scene out as a run does; outlives the engine
  ShownLabels shown;
  bctest::GameEngine g;
  // One folder per test: CTest runs these cases in parallel processes that rewrite the files.
  fs::path dir = bctest::testScratchDir("loading");

  void SetUp() override {
    bc::installPictureLoader(g.t.assets);
    g.t.emptyWorld();
    g.t.engine->addSystem(&ui);
    g.t.engine->addSystem(&shown);
    fs::create_directories(dir);
    scene("Stage9", R"({"name": "Stage9", "objects": [{"name": "Road"}]})");
    scene("MainPage", R"({"name": "MainPage", "objects": [{"name": "Home"}]})");
    scene(
        "Broken",
        R"({"name": "Broken", "objects": [{"name": "X", "components": [{"class": "NoSuchClass"}]}]})");
    g.t.scenes.addScene("Loading", std::string(BC_ASSET_DIR) + "/scenes/Loading.json");
  }
  void TearDown() override {
    LoadingManager::nextSceneName = "MainPage";
    LoadingCard::nextStageTitle.clear();
    LoadingCard::nextStageCover.reset();
    LoadingCard::nextTip = 0;
  }
  void scene(const std::string& name, const std::string& text) {
    std::ofstream(dir / (name + ".json")) << text;
    g.t.scenes.addScene(name, dir / (name + ".json"));
  }
  void openLoading() {
    std::ifstream in(std::string(BC_ASSET_DIR) + "/scenes/Loading.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g.t.load(text, "Loading");
  }
  // Runs frames until another scene is active; returns the seconds that took (or -1).
  double runUntilSwitch(double limit) {
    for (int f = 1; f <= static_cast<int>(limit / g.t.dt); ++f) {
      g.frames(1);
      if (g.t.scenes.activeName() != "Loading") return f * g.t.dt;
    }
    return -1;
  }
  bool loggedError(const std::string& part) {
    for (const auto& e : g.t.log.entries())
      if (e.level == bc::LogLevel::Error && e.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LoadingTest, BarCountsOnItsScheduleAndHoldsAReadySceneBack) {
  LoadingManager::nextSceneName = "Stage9";
  openLoading();
  auto& bar = g.get<bc::Slider>("/Canvas/Bar");
  EXPECT_EQ(bar.maxValue, 1);
  EXPECT_EQ(bar.value, 0);

  const double switched = runUntilSwitch(10);
  const std::vector<std::string>& labels = shown.labels;
  // 40 at 25 %/s, 0.2 s, 58 more at 50 %/s, 0.2 s.
  EXPECT_GE(switched, 3.15);
  EXPECT_LE(switched, 3.3);
  EXPECT_EQ(g.t.scenes.activeName(), "Stage9");

  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back(), "100%");
  std::vector<int> values;
  for (size_t i = 0; i + 1 < labels.size(); ++i) {
    ASSERT_EQ(labels[i].back(), '%') << labels[i];
    values.push_back(std::stoi(labels[i]));
    EXPECT_EQ(std::to_string(values.back()) + "%", labels[i]);
    if (i > 0) {
      EXPECT_GE(values[i], values[i - 1]);
    }
  }
  // Each phase ends at or just past its mark and then stands still for its pause.
  for (int mark : {40, 98}) {
    SCOPED_TRACE(mark);
    size_t first = 0;
    while (first < values.size() && values[first] < mark) ++first;
    ASSERT_LT(first, values.size());
    EXPECT_LE(values[first], mark + 1);
    size_t held = first;
    while (held < values.size() && values[held] == values[first]) ++held;
    EXPECT_GE((held - first) * g.t.dt, 0.19);
  }
}

TEST_F(LoadingTest, TheLoadIsReadyLongBeforeTheSwitch) {
  LoadingManager::nextSceneName = "Stage9";
  openLoading();
  auto* manager = g.obj("/LoadingManager").get<LoadingManager>();
  g.frames(3);
  ASSERT_TRUE(manager->operation);
  EXPECT_FLOAT_EQ(manager->operation->progress(), 0.9f);
  EXPECT_FALSE(manager->operation->allowSceneActivation);
  g.frames(150);
  EXPECT_EQ(g.t.scenes.activeName(), "Loading");
}

TEST_F(LoadingTest, SceneThatCannotLoadIsLoggedAndHomeLoadsInstead) {
  for (const char* name : {"Stage404", "Broken"}) {
    SCOPED_TRACE(name);
    LoadingManager::nextSceneName = name;
    openLoading();
    const double switched = runUntilSwitch(10);
    EXPECT_GT(switched, 3.1);
    EXPECT_EQ(g.t.scenes.activeName(), "MainPage");
    EXPECT_TRUE(loggedError(name));
  }
}

TEST_F(LoadingTest, CarBobsAndItsWheelsTurn) {
  LoadingManager::nextSceneName = "Stage9";
  openLoading();
  bc::Object& body = g.obj("/Canvas/Car");
  const float y0 = body.position().y;
  float high = y0, low = y0;
  for (int f = 0; f < 60; ++f) {
    g.frames(1);
    high = std::max(high, body.position().y);
    low = std::min(low, body.position().y);
  }
  EXPECT_NEAR(high, y0 + 6, 0.3);
  EXPECT_NEAR(low, y0, 0.3);
  EXPECT_NEAR(body.position().y, y0, 0.3);  // up in 0.5 s, down in the next 0.5 s
  for (const char* wheel : {"/Canvas/Car/Wheel1", "/Canvas/Car/Wheel2"})
    EXPECT_NEAR(g.obj(wheel).localEuler().z, 240, 0.5) << wheel;  // -120 degrees a second
}

// While the stage loads, notes rise from the car: each starts at the car body, after its delay.
TEST_F(LoadingTest, NotesRiseFromTheCarWhileItLoads) {
  LoadingManager::nextSceneName = "Stage9";
  openLoading();
  const bc::Vec3 body = g.obj("/Canvas/Car/Body").position();
  g.frames(60);
  for (const char* note : {"/Canvas/Note1", "/Canvas/Note2", "/Canvas/Note3", "/Canvas/Note4"}) {
    SCOPED_TRACE(note);
    const bc::Object& n = g.obj(note);
    ASSERT_TRUE(n.activeInHierarchy());
    EXPECT_GT(n.position().y, body.y + 1) << "on its way up";
    EXPECT_LT(n.position().y, body.y + 280);
  }
}

// The card shows the stage the start handed over; the tip under it changes on its period, and
// the next load opens on the tip after the last one first shown.
TEST_F(LoadingTest, CardShowsTheNextStageAndTipsTakeTurns) {
  LoadingManager::nextSceneName = "Stage9";
  LoadingCard::nextStageTitle = "熔岩之心";
  auto cover = std::make_shared<bc::Picture>();
  LoadingCard::nextStageCover = cover;
  openLoading();
  ASSERT_TRUE(g.obj("/Canvas/NextCard").activeInHierarchy());
  EXPECT_EQ(g.obj("/Canvas/NextCard/Title").get<bc::Text>()->text, "熔岩之心");
  EXPECT_EQ(g.obj("/Canvas/NextCard/Cover").get<bc::UiImage>()->sprite, cover);

  const LoadingCard& card = *g.obj("/NextStage").get<LoadingCard>();
  ASSERT_GE(card.tips.size(), 3u);
  const bc::Text& tip = *g.obj("/Canvas/TipPlate/Tip").get<bc::Text>();
  EXPECT_EQ(tip.text, card.tips[0]);
  const int period = static_cast<int>(std::lround(card.tipSeconds / g.t.dt));
  g.frames(period / 2);
  EXPECT_EQ(tip.text, card.tips[0]);
  EXPECT_GT(tip.color.a, 0.9f) << "shown in full between its fades";
  g.frames(period / 2 + 2);
  EXPECT_EQ(tip.text, card.tips[1]);
  EXPECT_LT(tip.color.a, 0.5f) << "fading in";

  // The next load starts one further on; without a stage title the card stays hidden.
  LoadingCard::nextStageTitle.clear();
  openLoading();
  EXPECT_FALSE(g.obj("/Canvas/NextCard").activeInHierarchy());
  EXPECT_EQ(g.obj("/Canvas/TipPlate/Tip").get<bc::Text>()->text,
            g.obj("/NextStage").get<LoadingCard>()->tips[1]);
}

}  // namespace
