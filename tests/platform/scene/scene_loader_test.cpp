/*
 * Checks how scene JSON becomes a world: fields are bound to components, references resolved,
 * creation handlers run in order, and load errors say where the trouble is. Scenes name classes as
 * text, so a class has to be in the registry before a load that uses it; the fixture registers
 * Probe, and two tests add a local class of their own. Some tests go through the TestEngine
 * helpers, while those on prepared files and creation order drive SceneLoader directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/scene/source_digest.h"

#include "support/probe.h"
#include "support/scratch.h"
#include "support/test_world.h"

namespace {

using bctest::Probe;

struct SceneLoaderTest : ::testing::Test {
  void SetUp() override { bctest::registerProbe(t.registry); }
  bctest::TestEngine t;
};

// The scene refers forward: /A names /B/C before B appears in the text. That works only if the
// objects exist before references are resolved.
TEST_F(SceneLoaderTest, BindsEveryFieldKind) {
  t.load(R"({
    "templates": [{"name": "Spark", "components": [{"class": "Probe", "number": 7}]}],
    "objects": [
      {"name": "A", "tag": "Hero", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"class": "Probe", "number": -5, "speed": 2.5, "flag": true, "text": "获得星数：",
                       "vector": [1, 2, 3], "colour": "#FF800040", "target": "/B/C", "other": "/B",
                       "prefab": "Spark", "list": ["/B", "/B/C", "Kid"], "numbers": [0, 3, 6]}],
       "children": [{"name": "Kid", "active": false}]},
      {"name": "B", "components": [{"class": "Probe"}], "children": [{"name": "C"}]}
    ]})");
  bc::Object& a = t.obj("/A");
  auto* p = a.get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.tag(), "Hero");
  // A yaw of 90 degrees turns the forward axis onto +x, which pins both the unit and the direction
  // of rotation.
  EXPECT_NEAR(a.forward().x, 1, 1e-5);
  EXPECT_EQ(p->number, -5);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->text, "获得星数：");
  EXPECT_EQ(p->vector, bc::Vec3(1, 2, 3));
  // The colour text is red, green, blue, alpha, two hex digits each: green is 0x80 = 128 and alpha
  // 0x40 = 64, both divided by 255.
  EXPECT_NEAR(p->colour.g, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(p->colour.a, 64 / 255.0f, 1e-6);
  EXPECT_EQ(p->target, &t.obj("/B/C"));
  EXPECT_EQ(p->other, t.obj("/B").get<Probe>());
  ASSERT_TRUE(p->prefab);
  EXPECT_TRUE(p->prefab.root->isTemplate());
  EXPECT_EQ(p->prefab.root->get<Probe>()->number, 7);
  ASSERT_EQ(p->list.size(), 3u);
  // Kid has no leading slash, so it resolves relative to the object that owns the component. Being
  // inactive does not hide it from the lookup.
  EXPECT_EQ(p->list[2], &t.obj("/A/Kid"));
  EXPECT_EQ(p->numbers, (std::vector<int>{0, 3, 6}));
  EXPECT_FALSE(t.obj("/A/Kid").activeInHierarchy());
}

// Messages go from the outside in: file name, object path, then Class.field when a field is at
// fault. List items count from zero, so the 3 in ["/A", 3] is item 1.
TEST_F(SceneLoaderTest, ErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* scene;
    const char* message;
  } cases[] = {
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Nope"}]}]}]})",
       "stage.json: /A/B: unknown class 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "numbr": 1}]}]})",
       "stage.json: /A: Probe.numbr: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "number": "one"}]}]})",
       "stage.json: /A: Probe.number: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "number": 1.5}]}]})",
       "stage.json: /A: Probe.number: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "vector": [1, 2]}]}]})",
       "stage.json: /A: Probe.vector: expected an array of 3 numbers"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "target": "/Missing"}]}]})",
       "stage.json: /A: Probe.target: no object at '/Missing'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "other": "/B"}]}, {"name": "B"}]})",
       "stage.json: /A: Probe.other: object '/B' has no component of the expected class"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "prefab": "Ghost"}]}]})",
       "stage.json: /A: Probe.prefab: no template 'Ghost' in the scene or in templates/"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "list": ["/A", 3]}]}]})",
       "stage.json: /A: Probe.list: item 1: expected an object path"},
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       "stage.json: /A: unknown key 'positon'"},
      {R"({"objects": [{"tag": "x"}]})", "stage.json: /: an object needs a text 'name'"},
      {R"({"objects": [{"name": "A",)",
       "stage.json: malformed JSON: parse error at line 1, column 27"},
      {"{\"objects\": [],\n \"x\": 1e400}",
       "stage.json: malformed JSON: at line 2, column 7: number"},
  };
  for (const auto& c : cases) {
    const std::string err = t.loadError(c.scene, "stage.json");
    // Searching back from position 0 can match only at the very start, so this is a prefix test:
    // more detail may follow the message, but nothing may come before it.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
  }
}

// Nesting deep enough to exhaust the stack of a recursive reader is refused where it starts.
// A file prepared on another thread loads as the file itself would: the same world, or the same
// error when it is missing or malformed.
TEST_F(SceneLoaderTest, APreparedFileLoadsAsTheFileWould) {
  const auto dir = bctest::testScratchDir("scene_prepare");
  std::ofstream(dir / "good.json") << R"({"name": "Good", "objects": [
      {"name": "A", "components": [{"class": "Probe", "number": 4}], "children": [{"name": "K"}]}]})";
  std::ofstream(dir / "bad.json") << R"({"objects": [{"name": "A",)";
  std::ofstream(dir / "unbound.json") << R"({"objects": [{"name": "A", "components": [
      {"class": "Probe", "number": "four"}]}]})";
  const bc::SceneLoader loader(t.registry, t.services);
  for (const char* name : {"good.json", "bad.json", "unbound.json", "missing.json"}) {
    SCOPED_TRACE(name);
    std::string direct, prepared;
    const auto fromFile = loader.loadFile(dir / name, direct);
    // prepareFile takes no error string, and its result is dereferenced for the failing names too.
    // It therefore has to be non-null for them, with the failure reported by loadPrepared.
    const auto ahead = loader.prepareFile(dir / name);
    const auto fromPrepared = loader.loadPrepared(*ahead, prepared);
    EXPECT_EQ(fromPrepared != nullptr, fromFile != nullptr);
    EXPECT_EQ(prepared, direct);
    if (!fromFile) {
      EXPECT_NE(direct.find(name), std::string::npos) << direct;
      continue;
    }
    EXPECT_EQ(fromPrepared->name(), "Good");
    // Both carry the digest of the bytes they were read from, so nobody reads the file again.
    std::ifstream in(dir / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(fromFile->sourceDigest(), bc::sourceDigest(bytes));
    EXPECT_EQ(fromPrepared->sourceDigest(), bc::sourceDigest(bytes));
    ASSERT_NE(fromPrepared->findByPath("/A/K"), nullptr);
    EXPECT_EQ(fromPrepared->findByPath("/A")->get<Probe>()->number, 4);
  }
}

TEST_F(SceneLoaderTest, DeepNestingIsALocatedErrorNotACrash) {
  // The text before the brackets is 21 characters long and its open brace is level 1, so the 256th
  // bracket is at column 21 + 256 = 277 and would be level 257. Both depths give the same column
  // because reading stops there, however many brackets follow.
  for (const int depth : {257, 20000}) {
    std::string nested = "{\"objects\": [], \"x\": ";
    for (int i = 0; i < depth; ++i) nested += "[";
    for (int i = 0; i < depth; ++i) nested += "]";
    nested += "}";
    EXPECT_EQ(t.loadError(nested, "deep.json"),
              "deep.json: malformed JSON: at line 1, column 277: nested deeper than 256 levels");
  }
}

TEST_F(SceneLoaderTest, RequiredFieldsMustBeSet) {
  struct Needy : bc::Behaviour {
    bc::Object* target = nullptr;
    // A required field makes the load fail when it is left unset, whereas scenes above load a
    // Probe with no fields given.
    static void describe(bc::Fields<Needy>& f) { f.required("target", &Needy::target); }
  };
  t.registry.add<Needy>("Needy");
  // Leaving the key out and writing null both count as unset and must give the same error.
  for (const char* fields : {"", R"(, "target": null)"}) {
    const std::string scene =
        std::string(
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Needy")") +
        fields + "}]}]}]}";
    EXPECT_EQ(t.loadError(scene, "s.json"), "s.json: /A/B: Needy.target: required, but not set");
  }
  t.load(R"({"objects": [{"name": "A", "components": [{"class": "Needy", "target": "/A"}]}]})");
}

TEST_F(SceneLoaderTest, CreationRunsInFileOrderAfterEverythingIsBound) {
  std::vector<std::string> journal;
  // The loader is used directly because it returns the world before an engine opens it. That gap
  // lets the test attach the journal before a creation handler can run.
  bc::SceneLoader loader(t.registry, t.services);
  std::string error;
  auto world = loader.loadText(R"({"objects": [
      {"name": "First", "components": [{"class": "Probe", "other": "/Second/Inner"}],
       "children": [{"name": "Child", "components": [{"class": "Probe"}]}]},
      {"name": "Second", "children": [{"name": "Inner", "components": [{"class": "Probe", "number": 9}]}]},
      {"name": "Sleeper", "active": false, "components": [{"class": "Probe"}]}]})",
                               "order.json", error);
  ASSERT_TRUE(world) << error;
  for (const char* path : {"/First", "/First/Child", "/Second/Inner", "/Sleeper"})
    world->findByPath(path)->get<Probe>()->journal = &journal;
  // Before any creation handler, the first object's reference already points at a bound probe.
  EXPECT_EQ(world->findByPath("/First")->get<Probe>()->other->number, 9);
  // The pointer is moved into the engine below, so w is what still reaches the world afterwards.
  bc::World& w = *world;
  t.engine = std::make_unique<bc::Engine>(t.services, t.registry, t.scenes, t.input);
  t.engine->openWorld(std::move(world), "order");
  // An object comes first, then its children, then the next object in the file. Second has no
  // Probe of its own, so only Inner appears for it, and Sleeper is absent because it is inactive.
  EXPECT_EQ(journal, (std::vector<std::string>{"First:create", "Child:create", "Inner:create"}));
  journal.clear();
  t.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"First:update", "Child:update", "Inner:update"}));
  // An object inactive at load is created when it first becomes active.
  journal.clear();
  w.findByPath("/Sleeper")->setActive(true);
  // No frame runs in between, so the handler has to run within setActive itself.
  EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper:create"}));
}

TEST_F(SceneLoaderTest, ActionsCallRegisteredMethodsWithTheirArgument) {
  struct Clicker : bc::Behaviour {
    bc::Action onClick;
    std::vector<bc::Action> more;
    static void describe(bc::Fields<Clicker>& f) {
      f("onClick", &Clicker::onClick)("more", &Clicker::more);
    }
  };
  t.registry.add<Clicker>("Clicker");
  bc::World& w = t.load(R"({"objects": [
      {"name": "Btn", "components": [{"class": "Clicker",
        "onClick": {"target": "/Target", "call": "Probe.Poke"},
        "more": [{"target": "/Target", "call": "Probe.Add", "arg": 4}, {"target": "/Target", "call": "Probe.Add", "arg": 6}]}]},
      {"name": "Target", "components": [{"class": "Probe"}]}]})");
  auto* c = w.findByPath("/Btn")->get<Clicker>();
  c->onClick.invoke();
  for (auto& a : c->more) a.invoke();
  auto* p = w.findByPath("/Target")->get<Probe>();
  EXPECT_EQ(p->calls.back(), "Poke");
  // The scene gives this Probe no number, so 10 is the sum of the two arguments, 4 + 6.
  EXPECT_EQ(p->number, 10);
  // /Btn has no Probe component either, yet the expected message is about the method: the unknown
  // name is what gets reported.
  const std::string err = t.loadError(R"({"objects": [
      {"name": "Btn", "components": [{"class": "Clicker", "onClick": {"target": "/Btn", "call": "Probe.Nothing"}}]}]})");
  EXPECT_NE(err.find("Clicker.onClick: class 'Probe' has no callable method 'Nothing'"),
            std::string::npos)
      << err;
}

}  // namespace
