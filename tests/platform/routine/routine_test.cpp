/*
 * Steps a test engine frame by frame and checks on which frame a suspended coroutine carries on.
 * Waiter starts the routines and leaves traces, either a frame number and time or lines in a log
 * the test owns. Each test starts its routine after createAll, steps the frames and compares the
 * traces with worked-out values.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

// Records the frame (and step) at which each wait resumed.
class Waiter : public bc::Behaviour {
 public:
  // Null switches off the update lines, but the two logging routines use it unchecked, so set it
  // before starting them.
  std::vector<std::string>* log = nullptr;
  double wait = 0.8;
  int resumedFrame = -1;
  double resumedAt = -1;

  void onCreate() override {}
  void startWaiting() { startRoutine(waitFor(wait)); }
  bc::Routine waitFor(double s) {
    co_await bc::waitSeconds(s);
    resumedFrame = static_cast<int>(time().frame);
    resumedAt = time().sinceLoad;
  }
  bc::Routine endOfFrameThenNote(bc::Object& tweened) {
    co_await bc::endOfFrame();
    // The cast truncates, so a resume ahead of the tween would log x=0 instead of x=1.
    log->push_back("eof x=" + std::to_string(static_cast<int>(tweened.position().x)));
  }
  bc::Routine twoWaitsInOne() {
    log->push_back("start");
    co_await bc::nextFrame();
    log->push_back("next@" + std::to_string(time().frame));
    co_await bc::waitSeconds(0);
    log->push_back("zero@" + std::to_string(time().frame));
  }
  void run(bc::Routine r) { startRoutine(std::move(r)); }
  void onUpdate() override {
    if (log) log->push_back("update@" + std::to_string(time().frame));
  }
};

struct RoutineTest : ::testing::Test {
  bctest::TestEngine t{60};
  Waiter& addWaiter(bc::Object& o) {
    Waiter& w = o.add<Waiter>();
    return w;
  }
};

TEST_F(RoutineTest, SecondsWaitResumesOnFirstFrameAtOrAfterIt) {
  struct Case {
    double fps, wait;
    // This is wait times fps rounded up: 0.81 s at 60 fps is 48.6 frames, so 49; 0.05 s at 30 fps
    // is 1.5, so 2.
    int frame;  // frames after the one that started the wait
  } cases[] = {{60, 0.8, 48}, {60, 0.81, 49}, {10, 0.8, 8}, {30, 0.05, 2}};
  for (const auto& c : cases) {
    bctest::TestEngine e{c.fps};
    bc::World& w = e.emptyWorld();
    Waiter& waiter = w.createObject("w").add<Waiter>();
    w.createAll();
    e.frames(3);
    waiter.wait = c.wait;
    waiter.startWaiting();  // started during frame 3's time
    e.frames(c.frame + 2);
    EXPECT_EQ(waiter.resumedFrame, 3 + c.frame) << c.fps << " fps, " << c.wait << " s";
    EXPECT_GE(waiter.resumedAt + 1e-9, 3 / c.fps + c.wait);
  }
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInTheFollowingFrames) {
  std::vector<std::string> log;
  bc::World& w = t.emptyWorld();
  Waiter& waiter = addWaiter(w.createObject("w"));
  waiter.log = &log;
  w.createAll();
  t.frames(1);
  waiter.run(waiter.twoWaitsInOne());
  t.frames(3);
  // Each resume comes after the same frame's onUpdate. A zero-second wait still costs a frame, so
  // zero lands in frame 3 and not beside next@2.
  const std::vector<std::string> want = {"update@1", "start",  "update@2", "next@2",
                                         "update@3", "zero@3", "update@4"};
  EXPECT_EQ(log, want);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheFramesTweens) {
  std::vector<std::string> log;
  bc::World& w = t.emptyWorld();
  bc::Object& mover = w.createObject("m");
  Waiter& waiter = addWaiter(w.createObject("w"));
  waiter.log = &log;
  w.createAll();
  w.tweens().move(mover, {60, 0, 0}, {.time = 1.0f, .ease = bc::Ease::Linear});
  waiter.run(waiter.endOfFrameThenNote(mover));
  t.frames(1);
  // The tween moved 1/60 of the way (x = 1) before the end-of-frame resume read it.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "eof x=1");
}

TEST_F(RoutineTest, RoutinesPauseWhileInactiveAndEndWithTheirObject) {
  bc::World& w = t.emptyWorld();
  bc::Object& o = w.createObject("w");
  Waiter& waiter = addWaiter(o);
  w.createAll();
  waiter.wait = 0.5;
  waiter.startWaiting();
  o.setActive(false);
  // The 0.5 s wait falls due after 30 frames at 60 fps, halfway through these 60 inactive ones.
  t.frames(60);
  EXPECT_EQ(waiter.resumedFrame, -1);
  o.setActive(true);
  t.frames(1);
  EXPECT_EQ(waiter.resumedFrame, 61);  // came due while paused: resumes on the first active frame

  waiter.resumedFrame = -1;
  waiter.startWaiting();
  // One, not two: the routine that finished above no longer counts.
  EXPECT_EQ(w.routines().count(), 1u);
  o.destroy();
  t.frames(1);
  EXPECT_EQ(w.routines().count(), 0u);
}

}  // namespace
