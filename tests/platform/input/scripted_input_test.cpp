// Replaying a parsed script frame by frame: presses, releases, moves, drags and ad answers.
#include "platform/input/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bc {
namespace {

// Copy of the input state after one sample, so a test can look back at any frame.
struct Frame {
  bool pressed, released, held;
  Vec2 pointer;
};

// Samples the script at 10 frames per second for `count` frames.
std::vector<Frame> play(ScriptedInput& input, int count) {
  std::vector<Frame> frames;
  InputState s;
  // Frame i is sampled at i * 0.1 s, so an event at 0.2 shows up in element 1 of the result. The
  // clock starts over with each call.
  for (int i = 1; i <= count; ++i) {
    // Has to precede sampling, so that the press and release flags describe this frame alone.
    s.beginFrame();
    input.sample(s, i * 0.1);
    frames.push_back({s.pointerPressed, s.pointerReleased, s.pointerHeld, s.pointer});
  }
  return frames;
}

ScriptedInput scripted(const char* text) {
  auto parsed = parseInputScript(text, "t.txt");
  // A mistake in a test's script fails here with the parser's message; the test still runs on.
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  return ScriptedInput(std::move(parsed.events));
}

TEST(ScriptedInput, PositionsAreReferenceUnitsFromTheBottomLeft) {
  // The origin moves from the corner to the middle of a 1080x1920 area, so half of each side is
  // subtracted.
  EXPECT_EQ(ScriptedInput::toPointer(0, 0), Vec2(-540, -960));
  EXPECT_EQ(ScriptedInput::toPointer(540, 960), Vec2(0, 0));
  EXPECT_EQ(ScriptedInput::toPointer(1080, 1920), Vec2(540, 960));
}

TEST(ScriptedInput, MoveThenDownAndUpAtTheLastPosition) {
  ScriptedInput input = scripted("0.1 move 100 200\n0.2 down\n0.3 move 300 200\n0.4 up\n");
  const auto f = play(input, 4);
  EXPECT_EQ(f[0].pointer, ScriptedInput::toPointer(100, 200));
  EXPECT_FALSE(f[0].pressed);
  EXPECT_TRUE(f[1].pressed && f[1].held);
  EXPECT_EQ(f[1].pointer, ScriptedInput::toPointer(100, 200));
  EXPECT_TRUE(f[2].held);
  EXPECT_EQ(f[2].pointer, ScriptedInput::toPointer(300, 200));
  EXPECT_TRUE(f[3].released && !f[3].held);
  EXPECT_EQ(f[3].pointer, ScriptedInput::toPointer(300, 200));
  EXPECT_TRUE(input.finished());
}

TEST(ScriptedInput, DragPressesGlidesAndReleasesOnTime) {
  struct Case {
    const char* name;
    const char* line;
    // 400 ms is four frames after the press in frame 0. With 0 ms the release still waits for
    // frame 1, so press and release never share a frame.
    int releaseFrame;  // index of the frame that releases
  } cases[] = {
      {"400 ms", "0.1 drag 1000 500 200 500 400\n", 4},
      {"0 ms: released in the next frame", "0.1 drag 1000 500 200 500 0\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedInput input = scripted(c.line);
    const auto f = play(input, 7);
    EXPECT_TRUE(f[0].pressed);
    EXPECT_EQ(f[0].pointer, ScriptedInput::toPointer(1000, 500));
    // The start is 1000 - 540 = 460 and the drag covers 800 units in four frames, so frame 3
    // expects 460 - 600 = -140. With 0 ms there is no frame in between and the loop does not run.
    for (int i = 1; i < c.releaseFrame; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(f[i].held && !f[i].released);
      EXPECT_NEAR(f[i].pointer.x, 460 - 200.0f * static_cast<float>(i), 1e-3);  // 200 per 100 ms
    }
    EXPECT_TRUE(f[c.releaseFrame].released);
    EXPECT_EQ(f[c.releaseFrame].pointer, ScriptedInput::toPointer(200, 500));
    // Nothing may be held or released again once the drag is over.
    for (size_t i = c.releaseFrame + 1; i < f.size(); ++i) EXPECT_FALSE(f[i].released || f[i].held);
    EXPECT_TRUE(input.finished());
  }
}

TEST(ScriptedInput, AdLinesGoToTheHookInOrder) {
  ScriptedInput input = scripted("0.1 ad skipped\n0.1 ad failed\n0.3 ad finished\n");
  std::vector<std::string> answers;
  input.setAdAnswerHook([&](const std::string& a) { answers.push_back(a); });
  // Stops at 0.2 s, so the third answer is still waiting.
  play(input, 2);
  EXPECT_EQ(answers, (std::vector<std::string>{"skipped", "failed"}));
  // Time runs from 0.1 again, yet the first two answers must not be repeated; just the one at 0.3
  // is added.
  play(input, 3);
  EXPECT_EQ(answers, (std::vector<std::string>{"skipped", "failed", "finished"}));
}

}  // namespace
}  // namespace bc
