/*
 * Tests the tweens a world runs on its objects: moves, scales, rotations and plain values. A test
 * starts a tween, steps the engine by whole frames and compares the object with the value worked
 * out by hand. Linear easing is used where in-between values matter, so that progress equals
 * elapsed time over duration. Order of callbacks, pausing, stopping and inactive objects are
 * covered too.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

// Each test gets its own engine and an empty world, so tweens and objects do not carry over. The
// world belongs to the engine, and w only points to it.
struct TweenTest : ::testing::Test {
  bctest::TestEngine t{10};  // 0.1 s frames keep the arithmetic readable
  bc::World* w = nullptr;
  void SetUp() override {
    w = &t.emptyWorld();
    w->createAll();
  }
};

TEST_F(TweenTest, PingPongLegsEachLastTheTime) {
  bc::Object& o = w->createObject("o");
  w->tweens().move(o, {0, 10, 0},
                   {.time = 1.0f, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong});
  struct Step {
    int frames;
    float y;
  } steps[] = {{5, 5}, {5, 10}, {5, 5}, {5, 0}, {2, 2}};
  for (const auto& s : steps) {
    t.frames(s.frames);
    EXPECT_NEAR(o.position().y, s.y, 1e-3f);
  }
  EXPECT_EQ(w->tweens().countFor(o), 1u);  // looping tweens never complete
}

TEST_F(TweenTest, DelayHoldsTheStartValueCapturedAtCreation) {
  bc::Object& o = w->createObject("o");
  o.setPosition({1, 0, 0});
  w->tweens().move(o, {3, 0, 0}, {.time = 1.0f, .delay = 0.5f, .ease = bc::Ease::Linear});
  o.setPosition({100, 0, 0});  // moved after creation: the tween still starts from 1
  t.frames(5);
  EXPECT_NEAR(o.position().x, 1, 1e-3f);
  // Ten frames are 1.0 s, of which 0.5 s was delay, so the move from 1 to 3 is half done at 2.
  t.frames(5);
  EXPECT_NEAR(o.position().x, 2, 1e-3f);
  t.frames(5);
  EXPECT_NEAR(o.position().x, 3, 1e-3f);
}

TEST_F(TweenTest, UpdatesRunBeforeCompletionsAndCompletionsInOrder) {
  bc::Object& o = w->createObject("o");
  std::vector<std::string> order;
  w->tweens().value(
      o, 0, 1,
      {.time = 0.2f,
       .ease = bc::Ease::Linear,
       .onUpdate = [&](float v) { order.push_back("a" + std::to_string(int(v * 10))); },
       .onComplete = [&] { order.push_back("a done"); }});
  w->tweens().value(
      o, 0, 1,
      {.time = 0.2f,
       .ease = bc::Ease::Linear,
       .onUpdate = [&](float v) { order.push_back("b" + std::to_string(int(v * 10))); },
       .onComplete =
           [&] {
             order.push_back("b done");
             // A tween started from a completion runs from the next frame.
             w->tweens().value(o, 0, 1,
                               {.time = 0.1f, .onComplete = [&] { order.push_back("c done"); }});
           }});
  t.frames(3);
  // The 0.2 s tweens take two frames. In the second, both updates come before either completion,
  // and c, started by the completion of b, needs the third frame for its 0.1 s.
  const std::vector<std::string> want = {"a5", "b5", "a10", "b10", "a done", "b done", "c done"};
  EXPECT_EQ(order, want);
}

TEST_F(TweenTest, DefaultsAreOneSecondEaseOutExpoWorld) {
  bc::Object& p = w->createObject("p");
  p.setPosition({0, 0, 10});
  bc::Object& o = w->createObject("o", &p);
  w->tweens().move(o, {0, 0, 20});
  t.frames(5);
  // The child starts at world z 10 through its parent, so the distance to the world target 20 is
  // 10. The local z ends at 10, not 20.
  EXPECT_NEAR(o.position().z, 10 + 10 * bc::ease(bc::Ease::OutExpo, 0.5f), 1e-3f);
  t.frames(5);
  EXPECT_NEAR(o.position().z, 20, 1e-4f);
  EXPECT_NEAR(o.localPosition().z, 10, 1e-4f);
}

TEST_F(TweenTest, RotationTakesTheShortWayPerComponent) {
  bc::Object& o = w->createObject("o");
  o.setEuler({0, 350, 0});
  w->tweens().rotate(o, {0, 10, 0}, {.time = 1.0f, .ease = bc::Ease::Linear});
  t.frames(5);
  // Halfway along the 20 degrees from 350 to 10 the angle may read as 0 or 360, so the difference
  // is taken around the circle.
  EXPECT_NEAR(bc::shortestDelta(0, o.euler().y), 0, 1e-2f);  // through 0, not back through 180
  t.frames(5);
  EXPECT_NEAR(o.euler().y, 10, 1e-2f);
}

TEST_F(TweenTest, PauseResumeStopActOnAllTweensOfAnObject) {
  bc::Object& o = w->createObject("o");
  bc::Object& other = w->createObject("other");
  bool completed = false;
  w->tweens().move(o, {10, 0, 0}, {.time = 1.0f, .ease = bc::Ease::Linear});
  w->tweens().scale(o, {2, 2, 2}, {.time = 1.0f, .ease = bc::Ease::Linear, .onComplete = [&] {
                                     completed = true;
                                   }});
  w->tweens().move(other, {10, 0, 0}, {.time = 1.0f, .ease = bc::Ease::Linear});
  t.frames(2);
  w->tweens().pause(o);
  t.frames(3);
  // Two frames ran before the pause, while other kept going for all five.
  EXPECT_NEAR(o.position().x, 2, 1e-3f);
  EXPECT_NEAR(other.position().x, 5, 1e-3f);
  w->tweens().resume(o);
  t.frames(3);
  EXPECT_NEAR(o.position().x, 5, 1e-3f);
  w->tweens().stop(o);
  // Ten frames are more than the 0.5 s left, so a tween that was still alive would have moved o
  // and called onComplete.
  t.frames(10);
  EXPECT_NEAR(o.position().x, 5, 1e-3f);
  EXPECT_FALSE(completed);  // a stopped tween does not complete
  EXPECT_EQ(w->tweens().countFor(o), 0u);
}

TEST_F(TweenTest, TweensPauseWhileTheirObjectIsInactive) {
  bc::Object& o = w->createObject("o");
  w->tweens().move(o, {10, 0, 0}, {.time = 1.0f, .ease = bc::Ease::Linear});
  t.frames(2);
  o.setActive(false);
  t.frames(5);
  o.setActive(true);
  t.frames(1);
  // Only the two frames before and the one after the inactive stretch count, giving 3 rather than
  // 8.
  EXPECT_NEAR(o.position().x, 3, 1e-3f);
}

}  // namespace
