// Slide sections: between a start and an end volume the player must press within 0.8 s of the
// entry and hold until the end.
#include <map>
#include <optional>

#include "run_test_support.h"

namespace runtest {
namespace {

enum class Act { Press, Release };

struct HoldCase {
  const char* name;
  std::map<int, Act> input;  // frame (0 = the entry frame, which starts the listener) -> action
  bool fails;
  std::optional<int> failFrame;  // exact frame of the fail; none: when the 0.8 s are over
};

class Slide : public RunTest {
 protected:
  static constexpr int kEndFrame = 90;  // the end volume is entered in this frame

  // A fresh scene with the runner driving toward +z.
  void begin() {
    resetSharedState();
    load(withObjects(
        runnerScene(),
        {volume("SlideStart", {0, 0.5f, 500}, {{"class", "SlideController"}}),
         volume("SlideEnd", {0, 0.5f, 600}, {{"class", "SlideController"}, {"startFlg", false}})}));
    startRun();
    frames(10);
  }
  // The volume stands where the runner is: the next physics step enters it.
  void putOnRunner(const char* path) { t.obj(path).setPosition(runner().object().position()); }
};

TEST_F(Slide, PressWithinTheListenerTimeAndHoldToTheEnd) {
  const HoldCase cases[] = {
      {"press and hold to the end", {{5, Act::Press}, {kEndFrame + 5, Act::Release}}, false, {}},
      {"release before 0.8 s", {{5, Act::Press}, {20, Act::Release}}, true, 20},
      {"release after 0.8 s", {{5, Act::Press}, {70, Act::Release}}, true, 70},
      {"never press", {}, true, {}},
      {"press in the entry frame only", {{0, Act::Press}}, true, {}},
      {"press held from before the section", {{-5, Act::Press}}, true, {}},
      {"press again after one in the entry frame",
       {{0, Act::Press}, {2, Act::Release}, {4, Act::Press}},
       false,
       {}},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    begin();
    MainLine& r = runner();
    const int effectsBefore = countRoots("Spark");
    std::optional<int> failedAt;
    for (int f = -8; f <= kEndFrame + 10; ++f) {
      if (f == 0) putOnRunner("/SlideStart");
      if (f == kEndFrame) putOnRunner("/SlideEnd");
      if (auto it = c.input.find(f); it != c.input.end())
        it->second == Act::Press ? player.press() : player.release();
      const float heading = headingOf(r.object());
      frame();
      if (f == 0) {
        EXPECT_FALSE(r.commonClick) << "hold mode from the entry frame";
      }
      if (auto it = c.input.find(f); it != c.input.end() && it->second == Act::Press && f >= 0) {
        EXPECT_NE(headingOf(r.object()), heading) << "a press in hold mode turns, frame " << f;
      }
      if (r.over && !failedAt) failedAt = f;
    }
    EXPECT_EQ(failedAt.has_value(), c.fails);
    if (c.fails && c.failFrame) {
      EXPECT_EQ(failedAt, c.failFrame);
    }
    if (c.fails && !c.failFrame && failedAt) {
      const double after = *failedAt / 60.0;
      EXPECT_GE(after, 0.8);
      EXPECT_LE(after, 0.8 + 3 / 60.0);
    }
    if (!c.fails) {
      EXPECT_TRUE(r.commonClick) << "the end volume gives normal taps back";
      // Every 8th frame of hold mode spawns the tap effect, pressed or not.
      EXPECT_EQ(countRoots("Spark") - effectsBefore, kEndFrame / 8);
    }
    EXPECT_EQ(t.world().findByPath("/SlideStart"), nullptr) << "the start volume removed itself";
  }
}

}  // namespace
}  // namespace runtest
