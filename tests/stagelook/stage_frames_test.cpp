// Every shipped stage played by the autoplayer in the window on the simulated clock, a frame every
// 2 s: the star counter must read against whatever the stage shows behind it, and every frame must
// show something of the world (props, terrain, set pieces, particles), not only the road in a void.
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

nlohmann::json sceneOf(const std::string& stage) {
  std::ifstream in(fs::path(BC_GENERATED_DIR) / "stages" / (stage + ".json"));
  return nlohmann::json::parse(in);
}

Rgb rgbOf(const nlohmann::json& c) {
  return {c[0].get<float>() * 255, c[1].get<float>() * 255, c[2].get<float>() * 255};
}

// The colours that are not the world: the backdrop's as drawn (clear colour, fog, sky) and the
// floor pieces', which the sun and the shadows shade. The ground far below the road is world.
struct NotWorld {
  std::vector<Rgb> backdrop, road;
};

NotWorld roadAndBackdrop(const nlohmann::json& scene) {
  NotWorld out;
  const auto& settings = scene["settings"];
  for (const char* k : {"clearColor", "fogColor"})
    if (settings.contains(k)) out.backdrop.push_back(rgbOf(settings[k]));
  for (const auto& o : scene["objects"]) {
    const std::string name = o.value("name", "");
    if (name != "Track" && name != "Sky") continue;
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("class", "") == "SkyController")
        for (const auto& g : c["profile"])
          for (const auto& k : g["keys"]) out.backdrop.push_back(rgbOf(k["color"]));
    for (const auto& piece : o.value("children", nlohmann::json::array()))
      if (piece.value("name", "").rfind("Piece", 0) == 0)
        for (const auto& c : piece["components"])
          if (c.value("class", "") == "MeshRenderer") out.road.push_back(rgbOf(c["color"]));
  }
  return out;
}

// A pixel is a shade of a colour when some brightness of that colour (lit or in shadow) lies
// close to it.
bool shadeOf(Rgb p, Rgb c) {
  const float cc = c.r * c.r + c.g * c.g + c.b * c.b;
  const float s = cc > 0 ? std::clamp((p.r * c.r + p.g * c.g + p.b * c.b) / cc, 0.5f, 1.3f) : 0;
  return distance(p, Rgb{c.r * s, c.g * s, c.b * s}) <= 20;
}

bool notWorld(Rgb p, const NotWorld& n) {
  return std::any_of(n.backdrop.begin(), n.backdrop.end(),
                     [&](Rgb c) { return distance(p, c) <= 20; }) ||
         std::any_of(n.road.begin(), n.road.end(), [&](Rgb c) { return shadeOf(p, c); });
}

// The share of a frame, below the HUD's top row, that is neither road nor backdrop.
float worldShare(const Frame& frame, const NotWorld& n) {
  const float top = frame.canvasHeight() / 2 - 240, bottom = -frame.canvasHeight() / 2;
  const auto pixels = frame.region(0, (top + bottom) / 2, 1080, top - bottom);
  size_t world = 0;
  for (size_t i = 0; i < pixels.size(); i += 7)
    if (!notWorld(pixels[i], n)) ++world;
  return pixels.empty() ? 0 : float(world) * 7 / float(pixels.size());
}

// The music time of the stage's last turn: the run is still on until then.
double lastTurn(const std::string& stage) {
  const auto scene = sceneOf(stage);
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

// The least share of a frame the world must fill: a frame of road in a void (the car, a few
// particles) stays below it. The white and the dark stages measure low: snow terrain is a shade of
// the white road, basalt props are shades of the dark backdrop.
constexpr float kMinWorldShare = 0.015f;

TEST_P(StageFrames, EveryFrameShowsTheWorldAndAReadableStarCounter) {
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

  const NotWorld notWorld = roadAndBackdrop(sceneOf(stage));
  std::vector<float> figures, shares;
  for (const auto& f : files) {
    const Frame frame(f);
    ASSERT_TRUE(frame.ok()) << frame.error();
    // Inside the plate, clear of its rounded ends.
    const float y = frame.canvasHeight() / 2 - 110;
    figures.push_back(labelContrast(frame.region(0, y, 380, 64)));
    shares.push_back(worldShare(frame, notWorld));
    EXPECT_GE(shares.back(), kMinWorldShare) << f.filename() << ": hardly anything but road";
  }
  std::sort(figures.begin(), figures.end());
  const float worst = figures.front(), median = figures[figures.size() / 2];
  std::printf("%s: star counter contrast over %zu frames: worst %.1f:1, median %.1f:1\n",
              stage.c_str(), figures.size(), worst, median);
  EXPECT_GE(worst, 4.5f) << stage;
  std::sort(shares.begin(), shares.end());
  std::printf("%s: share of the world in view: least %.0f %%, median %.0f %%\n", stage.c_str(),
              shares.front() * 100, shares[shares.size() / 2] * 100);
}

INSTANTIATE_TEST_SUITE_P(Shipped, StageFrames, ::testing::ValuesIn(shippedStages()),
                         [](const auto& info) { return info.param; });

}  // namespace
