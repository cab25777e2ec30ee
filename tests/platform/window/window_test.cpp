// The window and the windowed executable, on a private Xvfb display: pointer and keys from SDL
// events, window close, screenshots of the frame shown at a time, and the errors of bad runs.
#include "platform/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "keep_gl_driver.h"
#include "platform/image/image.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace {

using bc::Vec2;

TEST(WindowToCanvas, CanvasIs1080WideWithItsOriginAtTheCentreOfItsFrame) {
  const struct {
    Vec2 point, size, canvas;
  } cases[] = {
      {{270, 480}, {540, 960}, {0, 0}},
      {{0, 0}, {540, 960}, {-540, 960}},  // top-left: canvas 1080 x 1920
      {{540, 960}, {540, 960}, {540, -960}},
      {{135, 720}, {540, 960}, {-270, -480}},
      // Wider than 9:16: the canvas (1080 x 1920) stands between bars at the sides.
      {{400, 400}, {800, 800}, {0, 0}},
      {{175, 0}, {800, 800}, {-540, 960}},  // the frame's corner
      {{0, 0}, {800, 800}, {-960, 960}},    // on the left bar: outside the canvas
      {{1137.5f, 1200}, {1600, 1200}, {540, -960}},
      // Taller than 9:21: full width, bars above and below; the canvas is 1080 x 2520.
      {{0, 400.0f / 3}, {400, 1200}, {-540, 1260}},
      {{200, 600}, {400, 1200}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Vec2 got = bc::windowToCanvas(c.point, c.size);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3f) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3f) << c.point.x << "," << c.point.y;
  }
}

class WindowInputTest : public ::testing::Test {
 protected:
  // No assertion here: a failure in the suite's set-up would only mark its tests skipped.
  static void SetUpTestSuite() {
    window_ = bc::Window::open({.title = "input test", .width = 540, .height = 960}, error_);
  }
  static void TearDownTestSuite() {
    bctest::keepGlDriverLoaded();
    window_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(window_) << error_;
    sample();  // drain whatever the display sent on its own
  }
  // One frame's sampling, as the engine does it.
  const bc::InputState& sample() {
    state.beginFrame();
    window_->input().sample(state, 0);
    return state;
  }
  static void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  static void key(SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  }
  static void padButton(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    SDL_PushEvent(&e);
  }

  bc::InputState state;
  static inline std::unique_ptr<bc::Window> window_;
  static inline std::string error_;
};

TEST_F(WindowInputTest, LeftButtonIsThePointerInCanvasUnits) {
  const glm::ivec2 size = window_->windowSize();
  mouse(SDL_MOUSEBUTTONDOWN, size.x / 4, size.y / 4);
  sample();
  EXPECT_TRUE(state.pointerPressed);
  EXPECT_TRUE(state.pointerHeld);
  EXPECT_FALSE(state.pointerReleased);
  EXPECT_NEAR(state.pointer.x, -270, 3);
  EXPECT_NEAR(state.pointer.y, 1080.0f * size.y / size.x / 4, 3);
  sample();
  EXPECT_FALSE(state.pointerPressed) << "an edge lasts one frame";
  EXPECT_TRUE(state.pointerHeld);
  mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONUP, size.x / 2, size.y / 2);
  sample();
  EXPECT_TRUE(state.pointerReleased);
  EXPECT_FALSE(state.pointerHeld);
  EXPECT_FALSE(state.pointerPressed) << "the right button is not the pointer";
  EXPECT_NEAR(state.pointer.x, 0, 3);
  EXPECT_NEAR(state.pointer.y, 0, 3);
}

TEST_F(WindowInputTest, FirstFingerSteersAndOthersAreIgnored) {
  finger(SDL_FINGERDOWN, 7, 1.0f, 0.5f);
  finger(SDL_FINGERDOWN, 8, 0.0f, 0.0f);
  sample();
  EXPECT_TRUE(state.pointerPressed);
  EXPECT_TRUE(state.pointerHeld);
  EXPECT_NEAR(state.pointer.x, 540, 1);
  EXPECT_NEAR(state.pointer.y, 0, 1);
  finger(SDL_FINGERUP, 8, 0.0f, 0.0f);
  sample();
  EXPECT_FALSE(state.pointerReleased) << "the second finger's lift changes nothing";
  EXPECT_TRUE(state.pointerHeld);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  sample();
  EXPECT_TRUE(state.pointerReleased);
  EXPECT_FALSE(state.pointerHeld);
}

TEST_F(WindowInputTest, SpaceEscapeAndClosing) {
  key(SDLK_SPACE);
  sample();
  EXPECT_TRUE(state.spacePressed);
  EXPECT_TRUE(state.tapped());
  EXPECT_FALSE(state.escapePressed);
  key(SDLK_SPACE, true);  // auto-repeat while held is not another press
  key(SDLK_ESCAPE);
  sample();
  EXPECT_FALSE(state.spacePressed);
  EXPECT_TRUE(state.escapePressed);
  EXPECT_FALSE(state.quit);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  sample();
  EXPECT_TRUE(state.quit);
}

TEST_F(WindowInputTest, EnterPressesTheMainButtonAndNeverTaps) {
  key(SDLK_RETURN);
  sample();
  EXPECT_TRUE(state.enterPressed);
  EXPECT_FALSE(state.tapped()) << "Enter is not the run's tap";
  key(SDLK_KP_ENTER);
  key(SDLK_SPACE);
  sample();
  EXPECT_TRUE(state.enterPressed);
  EXPECT_TRUE(state.spacePressed);
  key(SDLK_RETURN, true);
  sample();
  EXPECT_FALSE(state.enterPressed) << "a held Enter presses once";
}

TEST_F(WindowInputTest, F11AndAltEnterToggleFullscreenAndKeepTheWindowedPlace) {
  ASSERT_FALSE(window_->fullscreen());
  const bc::WindowPlacement windowed = window_->placement();
  EXPECT_FALSE(windowed.fullscreen);
  EXPECT_EQ(windowed.width, 540);
  key(SDLK_F11);
  sample();
  EXPECT_TRUE(window_->fullscreen());
  EXPECT_FALSE(state.enterPressed || state.spacePressed || state.escapePressed);
  bc::WindowPlacement full = window_->placement();
  EXPECT_TRUE(full.fullscreen);
  full.fullscreen = false;
  EXPECT_EQ(full, windowed) << "fullscreen keeps the windowed geometry to go back to";
  key(SDLK_RETURN, false, KMOD_LALT);
  sample();
  EXPECT_FALSE(window_->fullscreen());
  EXPECT_FALSE(state.enterPressed) << "Alt+Enter is not also a press of the main button";
  key(SDLK_RETURN, false, KMOD_RALT);
  sample();
  EXPECT_TRUE(window_->fullscreen());
  window_->setFullscreen(false);
  EXPECT_FALSE(window_->fullscreen());
}

TEST_F(WindowInputTest, GamepadAIsATapAndBIsBack) {
  padButton(SDL_CONTROLLER_BUTTON_A);
  sample();
  EXPECT_TRUE(state.tapped());
  EXPECT_FALSE(state.escapePressed);
  padButton(SDL_CONTROLLER_BUTTON_B);
  sample();
  EXPECT_FALSE(state.tapped());
  EXPECT_TRUE(state.escapePressed);
  padButton(SDL_CONTROLLER_BUTTON_X);
  sample();
  EXPECT_FALSE(state.tapped() || state.escapePressed || state.enterPressed);
}

// --- the executable in a window ---

struct RunResult {
  int code;
  std::string out;
};

RunResult runBeatcar(const std::string& args, const std::string& env = "",
                     std::filesystem::path data = {}) {
  // Tests run side by side: each run gets its own output file and save data.
  static int runs = 0;
  const std::filesystem::path dir = std::filesystem::path(BC_BINARY_DIR) / "tests/window-runs" /
                                    (std::to_string(getpid()) + "-" + std::to_string(++runs));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "output.txt").string();
  // A windowed child's exit unloads the GL driver before the leak check, which then cannot tell
  // the driver's allocations from ours; the window and renderer are leak-checked in-process here.
  const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + env + " " +
                          std::string(BC_BINARY_DIR) + "/beatcar --data-dir " +
                          (data.empty() ? dir / "data" : data).string() + " " + args + " >" + log +
                          " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(log);
  return {WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(in), {})};
}

std::string sweepScene() {
  return std::string(BC_SOURCE_DIR) + "/tests/platform/window/sweep_scene.json";
}

TEST(WindowedRun, ScreenshotShowsTheFrameAtItsTime) {
  const std::string shot = std::string(BC_BINARY_DIR) + "/tests/window-runs/sweep.png";
  std::filesystem::remove(shot);
  const RunResult r = runBeatcar("--scene " + sweepScene() + " --seconds 1.3 --screenshot " + shot +
                                 " --at 1 --report -");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string error;
  auto img = bc::loadImageFile(shot, error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 540);
  EXPECT_EQ(img->height, 960);
  // The bar sweeps x from -3 to 3 over 2 s; at 1 s (and less than a clamped frame later) it is at
  // the centre or just right of it.
  int first = -1, last = -1;
  for (int x = 0; x < img->width; ++x) {
    if (img->rgba[(static_cast<size_t>(img->height / 2) * img->width + x) * 4] > 128) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0) << "the bar is missing";
  const int centre = (first + last) / 2;
  EXPECT_GE(centre, img->width / 2 - 2);
  EXPECT_LT(centre, img->width / 2 + img->width / 10);
  // --seconds bounds windowed runs too.
  const auto report = nlohmann::json::parse(r.out.substr(r.out.find('{')));
  EXPECT_GE(report["seconds"].get<double>(), 1.3);
  EXPECT_LT(report["seconds"].get<double>(), 1.45);
}

TEST(WindowedRun, DemoSceneShowsTheWorldAndReadableText) {
  const std::string shot = std::string(BC_BINARY_DIR) + "/tests/window-runs/demo.png";
  const RunResult r = runBeatcar("--scene Demo --seconds 1.2 --screenshot " + shot + " --at 1");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string error;
  auto img = bc::loadImageFile(shot, error);
  ASSERT_TRUE(img) << error;
  const auto at = [&](int x, int y) {
    const uint8_t* p = img->rgba.data() + (static_cast<size_t>(y) * img->width + x) * 4;
    return glm::ivec3(p[0], p[1], p[2]);
  };
  // The title row has white glyph strokes over the sky, and gaps between them.
  int ink = 0, sky = 0;
  for (int y = 30; y < 80; ++y)
    for (int x = 100; x < 440; ++x) {
      const glm::ivec3 p = at(x, y);
      if (p.r > 235 && p.g > 235 && p.b > 235)
        ++ink;
      else if (p.r > 150 && p.b < p.r)
        ++sky;
    }
  EXPECT_GT(ink, 400) << "title text";
  EXPECT_GT(sky, 4000) << "sky behind the title";
  // The 3D middle of the screen is many colours (cubes, fog, ground), not a flat fill.
  std::set<int> colours;
  for (int y = 380; y < 660; y += 4)
    for (int x = 0; x < 540; x += 4) {
      const glm::ivec3 p = at(x, y) / 32;
      colours.insert(p.r * 64 + p.g * 8 + p.b);
    }
  EXPECT_GT(colours.size(), 25u);
}

// The stored placement, read and written with the game's own store between two runs.
std::string storedPlacement(const std::filesystem::path& data) {
  bc::Log log;
  auto prefs = bc::SqlitePrefs::open(data / "prefs.db", log);
  return prefs->getString("WindowPlacement", "");
}
void storePlacement(const std::filesystem::path& data, const std::string& text) {
  bc::Log log;
  std::filesystem::create_directories(data);
  bc::SqlitePrefs::open(data / "prefs.db", log)->setString("WindowPlacement", text);
}

TEST(WindowedRun, PlaceSizeAndFullscreenRoundTripThroughTheStore) {
  const auto data = std::filesystem::path(BC_BINARY_DIR) / "tests/window-runs" /
                    ("placement-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const std::string args = "--scene " + sweepScene() + " --frames 3";
  struct Case {
    const char* stored;
    const char* after;  // nullptr: anything well-formed
  } cases[] = {
      {"", nullptr},                           // the first run stores where it opened
      {"40 30 300 500 0", "40 30 300 500 0"},  // opens there, stores it back unchanged
      {"40 30 300 500 1", "40 30 300 500 1"},  // fullscreen keeps the windowed geometry
      {"-90000 -90000 300 500 0", nullptr},    // no display shows it: centred instead
      {"40 30 zero 500 0", nullptr},           // damaged: ignored, replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (*c.stored) storePlacement(data, c.stored);
    const RunResult r = runBeatcar(args, "", data);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string after = storedPlacement(data);
    if (c.after) {
      EXPECT_EQ(after, c.after);
    }
    int x = 0, y = 0, w = 0, h = 0, f = -1;
    ASSERT_EQ(std::sscanf(after.c_str(), "%d %d %d %d %d", &x, &y, &w, &h, &f), 5) << after;
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_GT(w, 0);
  }
  std::filesystem::remove_all(data);
}

// A white wall fills the view of a scene whose background is blue: in a landscape window the
// portrait canvas is the white middle and the bars beside it are the background colour.
TEST(WindowedRun, AWideWindowPillarboxesTheCanvasInTheBackgroundColour) {
  const std::filesystem::path dir = std::filesystem::path(BC_BINARY_DIR) / "tests/window-runs";
  std::filesystem::create_directories(dir);
  const std::string scene = (dir / "wall_scene.json").string();
  std::ofstream(scene) << R"({"name": "Wall", "settings": {"clearColor": "#3366CC"},
    "objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"class": "Camera", "fieldOfView": 60}]},
      {"name": "Wall", "scale": [100, 100, 1], "components": [
        {"class": "MeshRenderer", "mesh": "quad", "lit": false, "color": "#FFFFFF"}]}]})";
  const std::string shot = (dir / "pillarbox.png").string();
  const RunResult r = runBeatcar("--window 1600x900 --scene " + scene +
                                 " --seconds 0.4 --screenshot " + shot + " --at 0.2");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string error;
  auto img = bc::loadImageFile(shot, error);
  ASSERT_TRUE(img) << error;
  ASSERT_EQ(img->width, 1600);
  ASSERT_EQ(img->height, 900);
  const auto at = [&](int x, int y) {
    const uint8_t* p = img->rgba.data() + (static_cast<size_t>(y) * img->width + x) * 4;
    return glm::ivec3(p[0], p[1], p[2]);
  };
  // The frame is 506 x 900 at x 547: 9:16.
  for (int y : {0, 450, 899}) {
    for (int x : {0, 300, 545, 1055, 1599}) EXPECT_EQ(at(x, y), glm::ivec3(0x33, 0x66, 0xCC)) << x;
    for (int x : {549, 800, 1051}) EXPECT_EQ(at(x, y), glm::ivec3(255, 255, 255)) << x;
  }
}

TEST(WindowedRun, BadWindowedRunsSayWhy) {
  const RunResult headless =
      runBeatcar("--headless --scene Demo --frames 1 --screenshot x.png --at 0");
  EXPECT_NE(headless.code, 0);
  EXPECT_NE(headless.out.find("--screenshot needs the window"), std::string::npos) << headless.out;

  const RunResult noDisplay =
      runBeatcar("--scene " + sweepScene() + " --frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(noDisplay.code, 1);
  EXPECT_NE(noDisplay.out.find("cannot open a window"), std::string::npos) << noDisplay.out;

  const RunResult badSize = runBeatcar("--scene " + sweepScene() + " --frames 1 --window 1600");
  EXPECT_NE(badSize.code, 0);
  EXPECT_NE(badSize.out.find("expected WxH"), std::string::npos) << badSize.out;

  const RunResult tooLate =
      runBeatcar("--scene " + sweepScene() + " --frames 3 --screenshot late.png --at 5");
  EXPECT_EQ(tooLate.code, 1);
  EXPECT_NE(tooLate.out.find("no screenshot"), std::string::npos) << tooLate.out;
}

}  // namespace
