/*
 * Checks the pose, activity, component lookup and layout bookkeeping of scene objects, mostly
 * through parent chains built in a small world. The pose tests fix the conventions: left-handed
 * axes, angles in degrees, and rotation about z, then x, then y. The later tests aim at remembered
 * answers: they first read a value so that it is cached, then change something that affects it,
 * then read again and expect the new value. Without that first read a stale cache would go
 * unnoticed.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/object/object.h"
#include "platform/object/object_host.h"
#include "platform/object/services.h"
#include "platform/scene/world.h"

namespace {

using bc::Vec3;

// Compares each component on its own. Angles read back from a rotation lose more precision, so
// those checks pass a wider tolerance of 1e-3.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Each test gets a fresh fixture and so an empty world. The services and the registry are declared
// first because members are initialised in that order and the world is constructed from them.
class TransformTest : public ::testing::Test {
 protected:
  bc::Services services;
  bc::ComponentRegistry registry;
  bc::World world{"t", services, registry};
};

// A positive turn about y swings forward from +z to +x, and a negative turn about x raises it to
// +y.
TEST_F(TransformTest, HeadingsFaceTheWorldAxes) {
  struct Case {
    Vec3 euler, forward;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}},    {{0, 90, 0}, {1, 0, 0}},  {{0, 180, 0}, {0, 0, -1}},
      {{0, -90, 0}, {-1, 0, 0}}, {{-90, 0, 0}, {0, 1, 0}},  // pitch up about +x in a left-handed
                                                            // world
  };
  for (const auto& c : cases) {
    bc::Object& o = world.createObject("o");
    o.setEuler(c.euler);
    expectNear(o.forward(), c.forward);
  }
}

TEST_F(TransformTest, EulerOrderIsZThenXThenY) {
  bc::Object& o = world.createObject("o");
  o.setEuler({30, 40, 50});
  // A quaternion product applies its rightmost factor first, so this reads as z, then x, then y.
  const bc::Quat expected = glm::angleAxis(glm::radians(40.f), Vec3(0, 1, 0)) *
                            glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                            glm::angleAxis(glm::radians(50.f), Vec3(0, 0, 1));
  // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::fabs(glm::dot(o.rotation(), expected)), 1.0f, 1e-5f);
  expectNear(o.euler(), {30, 40, 50}, 1e-3f);
  o.setEuler({-10, -20, 370});
  // Angles come back wrapped into one positive turn: -10 as 350, -20 as 340 and 370 as 10.
  expectNear(o.euler(), {350, 340, 10}, 1e-3f);
}

TEST_F(TransformTest, TurningAboutOwnZKeepsTheHeading) {
  bc::Object& o = world.createObject("o");
  o.setEuler({0, 90, 0});
  o.rotateLocal({0, 0, 45});
  // Rolling about the own forward axis leaves forward alone and tilts up.
  expectNear(o.forward(), {1, 0, 0});
  // Forward is world +x here, so the 45 degree roll turns up from +y halfway towards +z.
  expectNear(o.up(), {0, std::sqrt(0.5f), std::sqrt(0.5f)});
  expectNear(o.euler(), {0, 90, 45}, 1e-3f);
}

TEST_F(TransformTest, WorldAndLocalRoundTripUnderRotatedScaledParent) {
  bc::Object& parent = world.createObject("p");
  parent.setPosition({10, 0, 5});
  parent.setEuler({0, 90, 0});
  parent.setLocalScale({2, 2, 2});
  bc::Object& child = world.createObject("c", &parent);
  // The local offset (0, 1, 1) is scaled to (0, 2, 2), turned by 90 degrees to (2, 2, 0) and added
  // to (10, 0, 5).
  child.setLocalPosition({0, 1, 1});
  // Local +z of a parent facing +x, scaled by 2, is world +x * 2.
  expectNear(child.position(), {12, 2, 5});
  child.setPosition({0, 0, 0});
  expectNear(child.position(), {0, 0, 0});
  // The way back: the world offset from the parent is (-10, 0, -5), which unturned is (5, 0, -10)
  // and divided by the scale of 2 gives (2.5, 0, -5).
  expectNear(child.localPosition(), {2.5f, -0.0f, -5.0f});
  child.setEuler({0, 180, 0});
  expectNear(child.euler(), {0, 180, 0}, 1e-3f);
  // The world heading of 180 minus the parent's 90 leaves 90 locally.
  expectNear(child.localEuler(), {0, 90, 0}, 1e-3f);
  EXPECT_FLOAT_EQ(child.lossyScale().x, 2);
}

TEST_F(TransformTest, ReparentKeepsOrDropsTheWorldPose) {
  bc::Object& a = world.createObject("a");
  a.setPosition({5, 0, 0});
  a.setEuler({0, 90, 0});
  bc::Object& kept = world.createObject("kept");
  kept.setPosition({1, 2, 3});
  // With true the world pose stays and the local values are recomputed; with false, below, the
  // local values stay and the world pose changes.
  kept.setParent(&a, true);
  expectNear(kept.position(), {1, 2, 3});
  expectNear(kept.euler(), {0, 0, 0}, 1e-3f);
  bc::Object& local = world.createObject("local");
  local.setPosition({1, 2, 3});
  local.setParent(&a, false);
  expectNear(local.localPosition(), {1, 2, 3});
  // The parent's 90 degree turn takes (1, 2, 3) to (3, 2, -1), and its position adds 5 on x.
  expectNear(local.position(), {5 + 3, 2, -1});
  EXPECT_EQ(a.childCount(), 2u);
  EXPECT_EQ(a.child(0), &kept);
  EXPECT_EQ(kept.path(), "/a/kept");
  EXPECT_EQ(world.findByPath("/a/local"), &local);
}

// An object is active in the scene when it and every parent are; the answer is remembered, so
// each change that can alter it must be seen at the next question, however the caches stand.
TEST_F(TransformTest, ActiveInHierarchyFollowsEveryParent) {
  using Change = void (*)(bc::World&, bc::Object & g, bc::Object & p, bc::Object & c);
  struct Case {
    const char* what;
    Change change;
    bool active;
  };
  const Case cases[] = {
      {"the grandparent hidden",
       [](bc::World&, bc::Object& g, bc::Object&, bc::Object&) { g.setActive(false); }, false},
      {"the parent hidden and shown again",
       [](bc::World&, bc::Object& g, bc::Object& p, bc::Object& c) {
         // Asking in between caches the hidden answer, so showing the parent again has to discard
         // it a second time.
         p.setActive(false);
         EXPECT_FALSE(c.activeInHierarchy());
         EXPECT_TRUE(c.activeSelf());
         EXPECT_TRUE(g.activeInHierarchy()) << "a parent does not follow its child";
         p.setActive(true);
       },
       true},
      {"moved under a hidden parent",
       [](bc::World& w, bc::Object&, bc::Object&, bc::Object& c) {
         bc::Object& hidden = w.createObject("h");
         hidden.setActive(false);
         c.setParent(&hidden);
       },
       false},
      {"handed by its host to a hidden parent",
       [](bc::World& w, bc::Object&, bc::Object& p, bc::Object& c) {
         bc::Object& hidden = w.createObject("h");
         hidden.setActive(false);
         (void)hidden.activeInHierarchy();
         // The child changes hands without setParent, and both its own answer and the new parent's
         // are already cached. Adoption itself must therefore drop the child's old answer.
         hidden.adoptChild(p.releaseChild(&c));
       },
       false},
      {"its grandparent's destruction asked for",
       [](bc::World&, bc::Object& g, bc::Object&, bc::Object&) { g.destroy(); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    bc::Object& g = world.createObject("g");
    bc::Object& p = world.createObject("p", &g);
    bc::Object& c = world.createObject("c", &p);
    // These questions fill the caches with true, so a change that fails to reach the child shows
    // up below as a stale answer.
    EXPECT_TRUE(c.activeInHierarchy());
    EXPECT_TRUE(p.activeInHierarchy());
    k.change(world, g, p, c);
    EXPECT_EQ(c.activeInHierarchy(), k.active);
    // None of the changes touches the child's own flag; what hides it comes from above.
    EXPECT_TRUE(c.activeSelf());
  }
}

// Lookups are remembered per object: a component attached later must still be found, and the
// first of a kind stays the answer when a second one is attached.
TEST_F(TransformTest, ComponentLookupSeesComponentsAttachedAfterIt) {
  struct Base : bc::Component {};
  struct First : Base {};
  struct Second : Base {};
  bc::Object& o = world.createObject("o");
  // Asking before anything is attached makes the object remember two misses, which the attachments
  // below must undo.
  EXPECT_EQ(o.get<Base>(), nullptr);
  EXPECT_EQ(o.get<First>(), nullptr);
  auto& second = o.add<Second>();
  EXPECT_EQ(o.get<Base>(), &second) << "a remembered miss is forgotten on attach";
  // A lookup by base type finds derived components, but a sibling type is no match.
  EXPECT_EQ(o.get<First>(), nullptr);
  auto& first = o.add<First>();
  EXPECT_EQ(o.get<First>(), &first);
  EXPECT_EQ(o.get<Base>(), &second) << "the first attached of a kind comes first";
  EXPECT_EQ(o.get<Second>(), &second);
  bc::Object& child = world.createObject("c", &o);
  // The search includes the object itself, since the child has no component yet.
  EXPECT_EQ(o.getInChildren<First>(), &first);
  auto& below = child.add<First>();
  EXPECT_EQ(child.get<Base>(), &below);
}

// The inverse of a world matrix is kept until the pose changes: a parent that moved, turned or
// scaled, or whose own parent moved, gives the new one.
TEST_F(TransformTest, WorldPositionsUnderAParentThatChangedUseItsNewPose) {
  bc::Object& grand = world.createObject("g");
  bc::Object& parent = world.createObject("p", &grand);
  bc::Object& child = world.createObject("c", &parent);
  const std::pair<const char*, void (*)(bc::Object&, bc::Object&)> cases[] = {
      {"moved",
       [](bc::Object& p, bc::Object&) {
         p.setPosition({10, 0, 0});
       }},
      {"turned",
       [](bc::Object& p, bc::Object&) {
         p.setEuler({0, 90, 0});
       }},
      {"scaled",
       [](bc::Object& p, bc::Object&) {
         p.setLocalScale({2, 2, 2});
       }},
      {"grandparent moved",
       [](bc::Object&, bc::Object& g) {
         g.setPosition({0, 5, 0});
       }},
  };
  // The objects are not reset between cases, so the changes add up. For the same world point the
  // child's local position becomes (-9, 2, 3), then (-3, 2, -9), then (-1.5, 1, -4.5), and finally
  // (-1.5, -1.5, -4.5).
  for (const auto& [how, change] : cases) {
    child.setPosition({1, 2, 3});  // the parent's inverse is in use
    change(parent, grand);
    child.setPosition({1, 2, 3});
    SCOPED_TRACE(how);
    expectNear(child.position(), {1, 2, 3});
    // Goes from the local values through the parent's current matrix, so a child that merely
    // remembered the requested world position would not pass.
    expectNear(parent.transformPoint(child.localPosition()), {1, 2, 3});
  }
}

// Poses are cached down a chain g -> p -> c (translations only: c's world position is the sum of
// the local ones). However the caches stand when something changes (read or not, moved twice,
// handed to a new parent by its host), every pose read afterwards is the new one.
TEST_F(TransformTest, PosesReadAfterAnyChangeAreTheNewOnes) {
  using Step = void (*)(bc::World&, bc::Object & g, bc::Object & p, bc::Object & c);
  const std::pair<const char*, Step> cases[] = {
      {"the parent moved twice before any read",
       [](bc::World&, bc::Object&, bc::Object& p, bc::Object&) {
         p.setLocalPosition({1, 0, 0});
         // This move comes while the pose is already out of date, and must still count.
         p.setLocalPosition({2, 0, 0});
       }},
      {"the parent's pose read, then the grandparent moved",
       [](bc::World&, bc::Object& g, bc::Object& p, bc::Object&) {
         (void)p.position();
         g.setLocalPosition({0, 3, 0});
       }},
      {"the grandparent moved, the parent read, the parent moved",
       [](bc::World&, bc::Object& g, bc::Object& p, bc::Object&) {
         g.setLocalPosition({0, 0, 4});
         (void)p.position();
         // The parent is up to date again at this point while the child is not, so the two caches
         // disagree when the move arrives.
         p.setLocalPosition({5, 0, 0});
       }},
      {"the child handed by its host to a parent moved but not yet read, which moves again",
       [](bc::World& w, bc::Object&, bc::Object& p, bc::Object& c) {
         bc::Object& other = w.createObject("o");
         other.setLocalPosition({0, 7, 0});
         other.adoptChild(p.releaseChild(&c));
         // The new parent was already stale when it took over a child with a fresh pose. Marking
         // that stopped at a stale parent would never reach this child.
         other.setLocalPosition({0, 8, 0});
       }},
      {"the child moved under a parent with a stale pose, keeping its local values",
       [](bc::World& w, bc::Object&, bc::Object&, bc::Object& c) {
         bc::Object& other = w.createObject("o");
         other.setLocalPosition({0, 0, 9});
         c.setParent(&other, false);
         other.setLocalPosition({0, 0, 10});
       }},
  };
  for (const auto& [what, step] : cases) {
    SCOPED_TRACE(what);
    bc::Object& g = world.createObject("g");
    bc::Object& p = world.createObject("p", &g);
    bc::Object& c = world.createObject("c", &p);
    // Fractions that binary floats hold exactly, so the sums below can be compared for equality
    // without a tolerance.
    c.setLocalPosition({0.5f, 0.25f, 0.125f});
    (void)c.position();
    (void)c.inverseTransformPoint(Vec3(0));  // every cache of the chain filled
    step(world, g, p, c);
    Vec3 sum(0);
    // The expected position is built from local values and parent links alone, so no cached world
    // pose can leak into it. For the parent moved twice it is (2.5, 0.25, 0.125).
    for (const bc::Object* o = &c; o; o = o->parent()) sum += o->localPosition();
    EXPECT_EQ(c.position(), sum);
    expectNear(c.inverseTransformPoint(sum), Vec3(0));
    // Read through parent(), because some steps give the child a new one.
    EXPECT_EQ(c.parent()->position(), sum - c.localPosition());
  }
}

// An object that watches for layout moves its host's layout version on every change a UI layout
// reads, and only then; an object that does not watch moves it never.
TEST_F(TransformTest, AnObjectWatchedForLayoutTellsItsHostOfWhatALayoutReads) {
  struct Tag : bc::Component {};
  using Change = void (*)(bc::World&, bc::Object&);
  struct Case {
    const char* what;
    Change change;
    // Whether the version must move when the object is watched; unwatched, none of these changes
    // may move it.
    bool moves;
  };
  const Case cases[] = {
      {"moved",
       [](bc::World&, bc::Object& o) {
         o.setLocalPosition({1, 2, 3});
       },
       true},
      {"moved in world space",
       [](bc::World&, bc::Object& o) {
         o.setPosition({1, 2, 3});
       },
       true},
      {"turned",
       [](bc::World&, bc::Object& o) {
         o.setEuler({0, 0, 30});
       },
       false},
      {"scaled",
       [](bc::World&, bc::Object& o) {
         o.setLocalScale({2, 2, 2});
       },
       false},
      {"a child added", [](bc::World& w, bc::Object& o) { w.createObject("k", &o); }, true},
      {"a child given away", [](bc::World&, bc::Object& o) { o.child(0)->setParent(nullptr); },
       true},
      {"moved to another parent",
       [](bc::World& w, bc::Object& o) { o.setParent(&w.createObject("n")); }, true},
      {"a component attached", [](bc::World&, bc::Object& o) { o.add<Tag>(); }, true},
      {"destroyed", [](bc::World&, bc::Object& o) { o.destroy(); }, true},
      {"hidden", [](bc::World&, bc::Object& o) { o.setActive(false); }, false},
      {"renamed", [](bc::World&, bc::Object& o) { o.setName("x"); }, false},
      {"its child moved",
       [](bc::World&, bc::Object& o) {
         // Watching covers the object's own position and its list of children, not the positions
         // of those children.
         o.child(0)->setLocalPosition({4, 5, 6});
       },
       false},
  };
  for (const Case& c : cases) {
    for (const bool watched : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (watched ? ", watched" : ", not watched"));
      bc::Object& o = world.createObject("o");
      // The child is added before watching starts and before the version is read, so the setup
      // does not count, and the cases that use child(0) have one.
      world.createObject("kid", &o);
      if (watched) o.watchLayout();
      const uint64_t before = world.layoutVersion();
      c.change(world, o);
      // Tests only whether the version differs, so a change may raise it more than once.
      EXPECT_EQ(world.layoutVersion() != before, watched && c.moves);
    }
  }
}

}  // namespace
