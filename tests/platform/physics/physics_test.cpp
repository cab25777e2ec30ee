#include <functional>

#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

namespace {

// A runner that drives along +z at a fixed speed, the way the game's runner moves itself.
class Driver : public bc::Behaviour {
 public:
  float speed = 0;
  void onUpdate() override {
    // The step is written straight into the position, so nothing between the old and the new place
    // is visited here. At speed 20 and 10 frames a second that is a jump of 2 units.
    object().setPosition(object().position() + object().forward() * speed * deltaTime());
  }
};

struct PhysicsTest : ::testing::Test {
  void SetUp() override { bctest::registerProbe(t.registry); }
  bctest::TestEngine t{60};
};

// The floor box is centred at y -0.5 with height 1, so its top is at y 0, and it runs from z 0 to
// z 20. The runner is 1 high and centred at y 0.5, so it starts just touching. The wall lies flat
// with its top at y -9.5, and the trigger fills only z 4.975 to 5.025.
constexpr const char* kTrack = R"({
  "objects": [
    {"name": "Floor", "tag": "Floor", "position": [0, -0.5, 10],
     "components": [{"class": "BoxCollider", "size": [2, 1, 20]}, {"class": "Probe"}]},
    {"name": "Wall", "tag": "Wall", "position": [0, -10, 0],
     "components": [{"class": "BoxCollider", "size": [100, 1, 100]}]},
    {"name": "Thin", "position": [0, 0.5, 5],
     "components": [{"class": "BoxCollider", "size": [4, 4, 0.05], "isTrigger": true}, {"class": "Probe"}]},
    {"name": "Runner", "tag": "MainCar", "position": [0, 0.5, 0],
     "components": [{"class": "BoxCollider", "size": [0.5, 1, 0.5]},
                    {"class": "Body", "useGravity": true}, {"class": "Probe"}]}
  ]})";

// The runner's centre goes from z 4 to z 6 in one frame. Its box ends at 4.25 before the step and
// starts at 5.75 after it, so it overlaps the volume at neither end. The entry can only come from
// checking the path between.
TEST_F(PhysicsTest, ThinVolumeIsEnteredOnceAtTenFps) {
  bctest::TestEngine e{10};
  bctest::registerProbe(e.registry);
  bc::World& w = e.load(kTrack);
  w.findByPath("/Runner")->add<Driver>().speed = 20;  // 2 units a frame across a 0.05 volume
  e.frames(10);
  auto* thin = w.findByPath("/Thin")->get<bctest::Probe>();
  auto* runner = w.findByPath("/Runner")->get<bctest::Probe>();
  EXPECT_EQ(thin->triggers, 1);
  EXPECT_EQ(thin->lastTag, "MainCar");
  EXPECT_EQ(runner->triggers, 1);
}

TEST_F(PhysicsTest, TriggerFiresAgainOnReentryOnly) {
  bc::World& w = t.load(kTrack);
  bc::Object& runner = *w.findByPath("/Runner");
  runner.get<bc::Body>()->useGravity = false;
  auto* thin = w.findByPath("/Thin")->get<bctest::Probe>();
  runner.setPosition({0, 0.5f, 5});
  t.frames(5);  // standing inside: one entry
  EXPECT_EQ(thin->triggers, 1);
  // The runner's box now starts at z 7.75, well clear of the volume, and the frames that follow
  // let the exit register before it returns.
  runner.setPosition({0, 0.5f, 8});
  t.frames(2);
  runner.setPosition({0, 0.5f, 5});
  t.frames(2);
  EXPECT_EQ(thin->triggers, 2);
  // An inactive volume is left; coming back to it counts as an entry.
  w.findByPath("/Thin")->setActive(false);
  // Frames must run while the volume is inactive, or the engine would have no chance to see it
  // left.
  t.frames(2);
  w.findByPath("/Thin")->setActive(true);
  t.frames(1);
  EXPECT_EQ(thin->triggers, 3);
}

TEST_F(PhysicsTest, BodyRestsOnTheFloorThenFallsOffAndHitsTheWall) {
  bc::World& w = t.load(kTrack);
  bc::Object& runner = *w.findByPath("/Runner");
  auto* probe = runner.get<bctest::Probe>();
  t.frames(30);
  EXPECT_NEAR(runner.position().y, 0.5f, 0.02f) << "rests on the floor top";
  EXPECT_EQ(probe->begins, 1);
  EXPECT_GT(probe->stays, 20);
  EXPECT_EQ(probe->ends, 0);
  EXPECT_EQ(probe->lastTag, "Floor");

  runner.add<Driver>().speed = 10;
  // 260 frames are about 4.3 s, which takes the runner to z 43, still above the wall that ends at
  // z 50. Its centre comes to rest near y -9, half its height above the wall's top.
  t.frames(260);  // off the far end at z = 20 after 2 s, then 1.4 s of fall onto the wall
  EXPECT_EQ(probe->ends, 1);
  EXPECT_EQ(probe->begins, 2);
  EXPECT_EQ(probe->lastTag, "Wall");
  EXPECT_LT(runner.position().y, -8.0f);
}

// A body at rest asks the same contact question every frame, and the step reuses last frame's
// answer while both boxes are unchanged; every change code makes to the floor under it counts.
TEST_F(PhysicsTest, RestingBodyFollowsItsFloorWhenCodeChangesIt) {
  struct Case {
    const char* name;
    std::function<void(bc::Object& floor)> change;
    float restY;
  };
  const Case cases[] = {
      {"floor raised",
       [](bc::Object& f) {
         f.setPosition({0, -0.2f, 10});
       },
       0.8f},
      {"floor lowered",
       [](bc::Object& f) {
         f.setPosition({0, -0.8f, 10});
       },
       0.2f},
      // The top face rises by 0.5 / cos 20 - 0.5 at the middle and by 0.25 tan 20 more under the
      // runner's higher corner.
      {"floor tilted",
       [](bc::Object& f) {
         f.setEuler({0, 0, 20});
       },
       0.623f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bc::World& w = t.load(kTrack);
    bc::Object& runner = *w.findByPath("/Runner");
    bc::Object& floor = *w.findByPath("/Floor");
    t.frames(20);
    ASSERT_NEAR(runner.position().y, 0.5f, 0.02f);
    c.change(floor);
    t.frames(20);
    EXPECT_NEAR(runner.position().y, c.restY, 0.02f);
  }
}

TEST_F(PhysicsTest, CollidersThatMoveAreFoundWhereTheyMovedTo) {
  bc::World& w = t.load(kTrack);
  bc::Object& runner = *w.findByPath("/Runner");
  // There is no floor at z 50, so with gravity on the runner would drop away before the volume
  // arrives.
  runner.get<bc::Body>()->useGravity = false;
  runner.setPosition({50, 0.5f, 50});
  t.frames(2);
  auto* thin = w.findByPath("/Thin")->get<bctest::Probe>();
  EXPECT_EQ(thin->triggers, 0);
  // The tween lasts 6 frames at 60 a second, so the 10 frames below cover the whole move and leave
  // some for the contact.
  w.tweens().move(*w.findByPath("/Thin"), {50, 0.5f, 50}, {.time = 0.1f});
  t.frames(10);
  EXPECT_EQ(thin->triggers, 1);
}

// A move marks the colliders below the moved object, whichever way they came under it: a volume
// given its collider after load, one under a parent, and one moved under a new parent.
TEST_F(PhysicsTest, CollidersBelowAMovedParentAreFoundWhereTheyMovedTo) {
  bc::World& w = t.load(kTrack);
  bc::Object& runner = *w.findByPath("/Runner");
  runner.get<bc::Body>()->useGravity = false;
  runner.setPosition({50, 0.5f, 50});
  t.frames(2);
  struct Case {
    const char* how;
    bool reparent;
  } cases[] = {{"a collider attached under a parent after load", false},
               {"a collider moved under a new parent", true}};
  float x = 100;
  for (const auto& c : cases) {
    x += 100;
    bc::Object& parent = w.createObject(std::string("Parent") + (c.reparent ? "B" : "A"));
    parent.setPosition({x, 0, 0});
    bc::Object& holder = w.createObject("Holder", c.reparent ? nullptr : &parent);
    if (c.reparent) holder.setPosition({0, 0, -30});  // as a root; its local pose is kept below
    bc::Object& volume = w.createObject("Volume", &holder);
    auto& box = volume.add<bc::Collider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    auto& probe = volume.add<bctest::Probe>();
    t.frames(2);  // indexed where it stands, far from the runner
    if (c.reparent) {
      holder.setParent(&parent, false);
      holder.setLocalPosition({0, 0, 0});
    }
    parent.setPosition({50, 0.5f, 50});  // the runner stands here
    t.frames(2);
    EXPECT_EQ(probe.triggers, 1) << c.how;
    EXPECT_EQ(parent.collidersBelow(), 1u) << c.how;
  }
  bc::Object& oldParent = *w.findByPath("/ParentA");
  EXPECT_EQ(oldParent.collidersBelow(), 1u);
  w.findByPath("/ParentA/Holder")->destroy();
  t.frames(1);
  EXPECT_EQ(oldParent.collidersBelow(), 0u) << "a destroyed subtree leaves the count";
}

// What the step remembers of a collider between frames (its box, whether it takes part) gives way
// to every change: activity of a parent, its own enabled flag, destruction, a second collider on
// a moved object. The runner stands still at z = 30; the volume is a 2-unit trigger under a
// holder, 50 units to the side until a case moves it.
TEST_F(PhysicsTest, RememberedCollidersFollowChangesMadeByCode) {
  struct Case {
    const char* name;
    // Returns how many entries the runner should have seen by now.
    std::function<int(PhysicsTest&, bc::Object& holder, bc::Collider& volume)> act;
  };
  const auto arrive = [](PhysicsTest& f, bc::Object& holder) {
    holder.setPosition({0, 0.5f, 30});
    f.t.frames(2);
  };
  const Case cases[] = {
      {"a parent hidden and shown again: left, then entered again",
       [arrive](PhysicsTest& f, bc::Object& holder, bc::Collider&) {
         arrive(f, holder);
         holder.setActive(false);
         f.t.frames(2);
         holder.setActive(true);
         f.t.frames(1);
         return 2;
       }},
      {"its collider disabled and enabled again: left, then entered again",
       [arrive](PhysicsTest& f, bc::Object& holder, bc::Collider& volume) {
         arrive(f, holder);
         volume.setEnabled(false);
         f.t.frames(2);
         volume.setEnabled(true);
         f.t.frames(1);
         return 2;
       }},
      {"destroyed the frame the runner drives into it: never entered",
       [](PhysicsTest& f, bc::Object&, bc::Collider& volume) {
         f.t.obj("/Runner").setPosition({50, 0.5f, 30});
         volume.object().destroy();
         f.t.frames(2);
         return 0;
       }},
      {"a second collider on the moved object: both entered",
       [arrive](PhysicsTest& f, bc::Object& holder, bc::Collider& volume) {
         auto& second = volume.object().add<bc::Collider>();
         second.isTrigger = true;
         second.center = {0, 0, 0.5f};
         f.t.frames(1);  // indexed where it stands, far from the runner
         arrive(f, holder);
         return 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bc::World& w = t.load(kTrack);
    bc::Object& runner = *w.findByPath("/Runner");
    runner.get<bc::Body>()->useGravity = false;
    runner.setPosition({0, 0.5f, 30});
    bc::Object& holder = w.createObject("Holder");
    holder.setPosition({50, 0.5f, 30});
    bc::Object& inner = w.createObject("Volume", &holder);
    auto& volume = inner.add<bc::Collider>();
    volume.size = {2, 2, 2};
    volume.isTrigger = true;
    t.frames(2);
    const int expected = c.act(*this, holder, volume);
    EXPECT_EQ(runner.get<bctest::Probe>()->triggers, expected);
  }
}

}  // namespace
