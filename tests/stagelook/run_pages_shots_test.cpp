// The stage scene's pages as a player sees them: screenshots of the start, fail and success pages
// of the first stage, taken in the window on the simulated clock. The checks look at what makes a
// page read as finished: its panels and buttons are solid colours of the home scene's palette, the
// fail page's buttons hide the falling car, the success page's stars sit in their slots.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "stagelook/shot_support.h"

namespace {

using namespace look;

const Rgb kPanel = hex(0x262C4F), kTray = hex(0x161932), kAccent = hex(0xFF9E29),
          kGold = hex(0xFFD23F), kCool = hex(0x3D8BFF);

Frame shotOf(const WindowedRun& r, const std::string& name) {
  Frame f(r.dir / name);
  EXPECT_TRUE(f.ok()) << f.error() << "\n" << r.out;
  return f;
}

TEST(RunPageShots, StartPageIsACardWithCoverTitleAndStartButton) {
  const WindowedRun r =
      runWindowed("--scene Stage1 --seconds 1.2 --screenshot {dir}/start.png --at 1");
  ASSERT_EQ(r.code, 0) << r.out;
  const Frame f = shotOf(r, "start.png");
  ASSERT_TRUE(f.ok());
  // The card around the title (between the cover and the button), in the home scene's colour.
  EXPECT_GT(shareNear(f.region(-330, -300, 60, 200), kPanel, 12), 0.9f) << "card";
  EXPECT_GT(shareNear(f.region(60, -440, 240, 70), kAccent, 12), 0.8f) << "start button";
  EXPECT_GT(shareNear(f.region(0, -190, 400, 80), kGold, 60), 0.05f) << "title in gold";
  // The cover picture is many colours, not a plain rectangle.
  const auto cover = f.region(0, 100, 380, 380);
  EXPECT_LT(shareNear(cover, kPanel, 12), 0.1f) << "cover";
}

// A tap starts the run and no turn follows: the car drives off at the first corner and falls.
TEST(RunPageShots, FailPageButtonsStaySolidOverTheFallingCar) {
  const fs::path script = testDir().parent_path() / "fail_input.txt";
  std::ofstream(script) << "0.3 click /Canvas/StartPage/StartButton\n0.6 tap\n";
  const WindowedRun r = runWindowed("--scene Stage1 --input " + script.string() +
                                    " --seconds 7 --screenshot {dir}/fail.png --at 4.5 --every 1");
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char* name : {"fail-000.png", "fail-001.png", "fail-002.png"}) {
    SCOPED_TRACE(name);
    const Frame f = shotOf(r, name);
    ASSERT_TRUE(f.ok());
    // Between and around the buttons the tray is its own colour, nothing of the stage in it.
    EXPECT_GT(shareNear(f.region(0, -670, 760, 20), kTray, 4), 0.95f) << "tray below the buttons";
    EXPECT_GT(shareNear(f.region(200, -390, 120, 40), kAccent, 4), 0.95f) << "revive button";
    EXPECT_GT(shareNear(f.region(-205, -522, 200, 12), kCool, 4), 0.95f) << "restart button";
    // The page itself still lets the stage show dimly around its panel (faded to 0.7).
    const Rgb corner = f.at(-530, -900);
    EXPECT_GT(distance(corner, hex(0x05060C)), 8) << "the page is not opaque at its edge";
  }
}

// From the first stage's checkpoint the run has one star to take; the success page shows it lit in
// its slot beside two unlit sockets.
TEST(RunPageShots, SuccessPageShowsTheStarsInTheirSlots) {
  const WindowedRun r = runWindowed(
      "--scene Stage1 --autoplay --checkpoint 1 --fps 30 --seconds 40 "
      "--screenshot {dir}/success.png --at 39.5 --report {dir}/report.json");
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(r.dir / "report.json");
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(report.find("\"result\": \"success\""), std::string::npos) << report.substr(0, 400);
  const Frame f = shotOf(r, "success.png");
  ASSERT_TRUE(f.ok());
  // The star row is 400 above the centre; the slots 215 apart.
  EXPECT_GT(shareNear(f.region(-215, 400, 80, 80), kGold, 50), 0.5f) << "the star taken";
  EXPECT_LT(shareNear(f.region(215, 400, 80, 80), kGold, 50), 0.05f) << "a star not taken";
  EXPECT_GT(shareNear(f.region(205, -425, 200, 12), kAccent, 12), 0.8f) << "home button";
  EXPECT_GT(shareNear(f.region(-420, -300, 40, 40), kPanel, 12), 0.5f) << "the page's panel";
}

// The thin line along the top edge fills with the song as the run goes.
TEST(RunPageShots, SongLineFillsAsTheRunGoes) {
  const WindowedRun r = runWindowed(
      "--scene Stage1 --autoplay --fps 30 --seconds 21 --screenshot {dir}/hud.png --at 6 "
      "--every 14");
  ASSERT_EQ(r.code, 0) << r.out;
  const Frame early = shotOf(r, "hud-000.png"), later = shotOf(r, "hud-001.png");
  ASSERT_TRUE(early.ok() && later.ok());
  // The line is 1000 wide, 14 below the top edge; the song lasts about a minute and a half.
  const auto filled = [](const Frame& f) {
    return shareNear(f.region(-200, 946, 600, 4), kGold, 40);
  };
  EXPECT_GT(shareNear(later.region(-480, 946, 20, 4), kGold, 40), 0.8f) << "its start is filled";
  EXPECT_LT(shareNear(later.region(420, 946, 100, 4), kGold, 40), 0.05f) << "its end is not yet";
  EXPECT_GT(filled(later), filled(early) + 0.1f) << "it grows";
}

}  // namespace
