// Every shipped stage played by the autoplayer in the window on the simulated clock, a frame every
// 2 s: the star counter must read against whatever the stage shows behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stagelook/shot_support.h"

namespace {

using namespace look;

std::vector<std::string> shippedStages() {
  std::vector<std::string> names;
  const fs::path dir = fs::path(BC_GENERATED_DIR) / "stages";
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The music time of the stage's last turn: the run is still on until then.
double lastTurn(const std::string& stage) {
  std::ifstream in(fs::path(BC_GENERATED_DIR) / "stages" / (stage + ".json"));
  const auto scene = nlohmann::json::parse(in);
  double last = 0;
  const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (o.contains("components"))
      for (const auto& c : o["components"])
        if (c.value("class", "") == "TurnMarker") last = std::max(last, c.value("time", 0.0));
    if (o.contains("children"))
      for (const auto& ch : o["children"]) walk(ch);
  };
  for (const auto& o : scene["objects"]) walk(o);
  return last;
}

class StageFrames : public ::testing::TestWithParam<std::string> {};

TEST_P(StageFrames, StarCounterReadsInEveryFrame) {
  const std::string stage = GetParam();
  const double seconds = lastTurn(stage);
  ASSERT_GT(seconds, 10) << "no turn markers in " << stage;
  char args[256];
  std::snprintf(
      args, sizeof args,
      "--scene %s --autoplay --fps 30 --seconds %.1f --screenshot {dir}/f.png --at 2 --every 2",
      stage.c_str(), seconds);
  const WindowedRun r = runWindowed(args);
  ASSERT_EQ(r.code, 0) << r.out;
  const auto files = shots(r.dir, "f");
  ASSERT_GE(files.size(), size_t(seconds / 2) - 1) << r.out;

  std::vector<float> figures;
  for (const auto& f : files) {
    const Frame frame(f);
    ASSERT_TRUE(frame.ok()) << frame.error();
    // Inside the plate, clear of its rounded ends.
    const float y = frame.canvasHeight() / 2 - 110;
    figures.push_back(labelContrast(frame.region(0, y, 380, 64)));
  }
  std::sort(figures.begin(), figures.end());
  const float worst = figures.front(), median = figures[figures.size() / 2];
  std::printf("%s: star counter contrast over %zu frames: worst %.1f:1, median %.1f:1\n",
              stage.c_str(), figures.size(), worst, median);
  EXPECT_GE(worst, 4.5f) << stage;
}

INSTANTIATE_TEST_SUITE_P(Shipped, StageFrames, ::testing::ValuesIn(shippedStages()),
                         [](const auto& info) { return info.param; });

}  // namespace
