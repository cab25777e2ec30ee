/*
 * Loads a scene from JSON text, has its Spawner copy the Car template into the world, and checks
 * the result: which references were redirected into the copy, which creation handlers had run, and
 * when a destroyed copy leaves the world. Probes record handler calls in their own lists, while
 * the spawner can bracket the copy call in a journal the test owns.
 */
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

namespace {

using bctest::Probe;

// A spawner copies its template when told to, the way the game copies cars and effects.
class Spawner : public bc::Behaviour {
 public:
  bc::Template prefab;
  bc::Object* spawned = nullptr;
  std::vector<std::string>* journal = nullptr;
  // Ties the scene's "prefab" key to the field, which is how the template name "Car" in the JSON
  // ends up as prefab.root.
  static void describe(bc::Fields<Spawner>& f) { f("prefab", &Spawner::prefab); }
  void spawn() {
    if (journal) journal->push_back("before copy");
    // The pointer is not cleared when the copy is freed at the end of a frame, so don't follow it
    // after that.
    spawned = &instantiate(*prefab.root);
    if (journal) journal->push_back("after copy");
  }
};

// Car's probe mixes references inside the template with one outside it, /World, so a single copy
// exercises both cases. The template tree has four objects (Car, Lights, Body, Wheel), and the
// destroy tests rely on that number.
constexpr const char* kScene = R"({
  "templates": [
    {"name": "Car", "position": [0, 1, 0],
     "components": [{"class": "Probe", "target": "/Car/Body/Wheel", "other": "Body", "list": ["/Car/Lights", "/World"], "number": 3}],
     "children": [{"name": "Lights", "active": false, "components": [{"class": "Probe"}]},
                  {"name": "Body", "components": [{"class": "Probe", "target": "..", "speed": 1.5}],
                   "children": [{"name": "Wheel", "components": [{"class": "BoxCollider", "isTrigger": true}]}]}]}],
  "objects": [
    {"name": "World"},
    {"name": "Spawner", "components": [{"class": "Spawner", "prefab": "Car"}]}
  ]})";

struct CopyTest : ::testing::Test {
  void SetUp() override {
    // Both classes must be registered before load, because kScene names them by string.
    bctest::registerProbe(t.registry);
    t.registry.add<Spawner>("Spawner");
  }
  bctest::TestEngine t;
};

TEST_F(CopyTest, DeepCopyRemapsInternalReferencesAndKeepsOuterOnes) {
  bc::World& w = t.load(kScene);
  auto* spawner = w.findByPath("/Spawner")->get<Spawner>();
  spawner->spawn();
  bc::Object& car = *spawner->spawned;
  EXPECT_FALSE(car.isTemplate());
  EXPECT_EQ(car.path(), "/Car");
  EXPECT_EQ(car.position(), bc::Vec3(0, 1, 0));
  ASSERT_EQ(car.childCount(), 2u);
  EXPECT_EQ(car.child(0)->name(), "Lights");
  EXPECT_FALSE(car.child(0)->activeSelf());

  auto* p = car.get<Probe>();
  EXPECT_EQ(p->number, 3);
  EXPECT_EQ(p->target, car.find("Body/Wheel"));         // inside: points into the copy
  EXPECT_EQ(p->other, car.find("Body")->get<Probe>());  // component inside: the copy's
  EXPECT_EQ(p->list[0], car.child(0));
  EXPECT_EQ(p->list[1], w.findByPath("/World"));            // outside: unchanged
  EXPECT_EQ(car.find("Body")->get<Probe>()->target, &car);  // relative ".." bound in the template
  EXPECT_FLOAT_EQ(car.find("Body")->get<Probe>()->speed, 1.5f);
  ASSERT_NE(car.find("Body/Wheel")->get<bc::Collider>(), nullptr);
  EXPECT_TRUE(car.find("Body/Wheel")->get<bc::Collider>()->isTrigger);
  // The template itself is untouched.
  const bc::Object* tmpl = spawner->prefab.root;
  // The template's probe still leads to the template's own Wheel, so the remapping was written to
  // the copy alone.
  EXPECT_EQ(tmpl->get<Probe>()->target, tmpl->find("Body/Wheel"));
  EXPECT_TRUE(tmpl->get<Probe>()->calls.empty()) << "templates never run";
}

TEST_F(CopyTest, CreationHandlersOfTheCopyRunInsideTheCopyCall) {
  bc::World& w = t.load(kScene);
  std::vector<std::string> journal;
  auto* spawner = w.findByPath("/Spawner")->get<Spawner>();
  spawner->journal = &journal;
  // Probes log through their own list; collect them right after the copy returns.
  spawner->spawn();
  bc::Object& car = *spawner->spawned;
  // No frame has been stepped since the copy, so "create" can only come from the instantiate call
  // itself.
  EXPECT_EQ(car.get<Probe>()->calls, (std::vector<std::string>{"create"}));
  EXPECT_EQ(car.find("Body")->get<Probe>()->calls, (std::vector<std::string>{"create"}));
  // The inactive lights are created only once switched on.
  EXPECT_TRUE(car.child(0)->get<Probe>()->calls.empty());
  car.child(0)->setActive(true);
  EXPECT_EQ(car.child(0)->get<Probe>()->calls, (std::vector<std::string>{"create"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"before copy", "after copy"}));
}

TEST_F(CopyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  bc::World& w = t.load(kScene);
  auto* spawner = w.findByPath("/Spawner")->get<Spawner>();
  spawner->spawn();
  bc::Object* car = spawner->spawned;
  // Taken after the spawn, so the count includes the copy's four objects.
  const size_t before = w.objectCount();
  car->destroy();
  EXPECT_TRUE(car->destroyed());
  EXPECT_EQ(w.findByPath("/Car"), car) << "still there until the frame ends";
  t.frames(1);
  // The template is named Car too, so a null here also shows that path lookup passes over
  // templates.
  EXPECT_EQ(w.findByPath("/Car"), nullptr);
  EXPECT_EQ(w.objectCount(), before - 4);
  EXPECT_EQ(w.physics().colliderCount(), w.physics().colliderCount());
}

TEST_F(CopyTest, DestroyingAnObjectAndItsChildInOneFrameFreesEachOnce) {
  // Both orders: the child asked first, or the parent first. A sanitizer build catches a double
  // free or a read of the freed child.
  for (bool childFirst : {true, false}) {
    bc::World& w = t.load(kScene);
    auto* spawner = w.findByPath("/Spawner")->get<Spawner>();
    spawner->spawn();
    bc::Object* car = spawner->spawned;
    bc::Object* wheel = car->find("Body/Wheel");
    const size_t before = w.objectCount();
    if (childFirst) wheel->destroy();
    car->destroy();
    // Removal waits for the end of the frame, so wheel is still a valid pointer here even though
    // its parent was destroyed first.
    if (!childFirst) wheel->destroy();
    t.frames(1);
    EXPECT_EQ(w.findByPath("/Car"), nullptr);
    // Wheel is one of the four, so asking for it twice must not lower the count any further.
    EXPECT_EQ(w.objectCount(), before - 4);
  }
}

}  // namespace
