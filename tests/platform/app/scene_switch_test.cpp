/*
 * Checks how the scene manager replaces one world with another, using small JSON scenes that each
 * test writes to its own folder. A load is only requested at first; the switch happens as the
 * engine steps a frame, so tests ask, step and then look at the active scene. Keeper counts its
 * creations in static members, which outlive the worlds. The tests also cover releasing music
 * between scenes, loads that fail, background loading and a routine that waits for an operation.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/audio/register_audio.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace {

// A class with a static slot, the way the game's controllers keep theirs across loads.
class Keeper : public bc::Behaviour {
 public:
  // Shared by all worlds, so a count of 2 after a switch means one Keeper from each scene. SetUp
  // sets it back to 0 for each test.
  static inline int created = 0;
  static inline std::string lastScene;
  bool loadOnFirstUpdate = false;
  std::string next;
  static void describe(bc::Fields<Keeper>& f) {
    f("loadOnFirstUpdate", &Keeper::loadOnFirstUpdate)("next", &Keeper::next);
  }
  void onCreate() override {
    ++created;
    lastScene = services().scenes->activeName();
  }
  void onUpdate() override {
    if (loadOnFirstUpdate) {
      // Cleared before the request, so further updates of this object don't ask again.
      loadOnFirstUpdate = false;
      services().scenes->load(next);
      // The frame that asked finishes in the old scene.
      stillHereAfterRequest = true;
    }
  }
  static inline bool stillHereAfterRequest = false;
};

// The smallest thing a routine can wait on here: an object with done(), finished by hand from the
// test.
struct Op {
  bool finished = false;
  bool done() const { return finished; }
};

class Awaiter : public bc::Behaviour {
 public:
  // Shared, so the test can finish the operation while the routine waits on it.
  std::shared_ptr<Op> op = std::make_shared<Op>();
  int resumedFrame = -1;
  void onCreate() override { startRoutine(run()); }
  bc::Routine run() {
    co_await bc::waitUntil(op);
    resumedFrame = static_cast<int>(time().frame);
  }
};

class SceneSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: CTest runs them in parallel, and each writes its scene files.
    dir = std::filesystem::path(BC_BINARY_DIR) / "scene_switch_test" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Emptied first: a file left by an earlier run must not stand in for one a test writes.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    write(
        "First",
        R"({"objects": [{"name": "K", "components": [{"class": "Keeper", "loadOnFirstUpdate": true, "next": "Second"}]}]})");
    write("Second", R"({"objects": [{"name": "K2", "components": [{"class": "Keeper"}]}]})");
    write("Third", R"({"objects": [{"name": "K3", "components": [{"class": "Keeper"}]}]})");
    // Valid JSON that names an unregistered class, so the load fails on the class and not on the
    // parsing.
    write("Broken", R"({"objects": [{"name": "K", "components": [{"class": "Nope"}]}]})");
    t.registry.add<Keeper>("Keeper");
    // Added after the files are written, because the folder's scenes are read at this call.
    t.scenes.addSceneDir(dir);
    Keeper::created = 0;
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / (name + ".json")) << text;
  }
  void open(const std::string& name) {
    std::string error;
    t.load("{}");  // creates the engine
    ASSERT_TRUE(t.engine->openScene(name, error)) << error;
  }
  std::filesystem::path dir;
  bctest::TestEngine t;
};

TEST_F(SceneSwitchTest, LoadRequestSwitchesBetweenFramesAndStaticsSurvive) {
  open("First");
  bc::Object* k = t.world().findByPath("/K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Keeper::lastScene, "First");
  // SetUp doesn't reset this flag, so it is cleared here to show that this frame sets it.
  Keeper::stillHereAfterRequest = false;
  t.frames(1);
  EXPECT_TRUE(Keeper::stillHereAfterRequest);
  EXPECT_EQ(t.scenes.activeName(), "Second");
  EXPECT_NE(t.world().findByPath("/K2"), nullptr);
  EXPECT_EQ(Keeper::created, 2);
  EXPECT_EQ(Keeper::lastScene, "Second") << "creation handlers of the new scene see its name";
}

// A silent 16-bit mono WAV file of `frames` frames at 48 kHz.
void writeWav(const std::filesystem::path& file, std::uint32_t frames) {
  // The numbers go out in the host's byte order, which must be little-endian to match the format.
  // The RIFF size counts what follows its own 8 bytes: 36 of header plus 2 per frame, so 4800
  // frames give 9636, with 9600 bytes of data.
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + 2 * frames);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(48000);
  u32(48000 * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(2 * frames);
  for (std::uint32_t i = 0; i < frames; ++i) u16(0);
}

TEST_F(SceneSwitchTest, MusicNoSceneHoldsIsReleasedAtTheSwitch) {
  // The loader and the asset root must be in place before a scene that names clips is opened.
  bc::installAudioLoader(t.assets);
  t.assets.addRoot(dir);
  std::filesystem::create_directories(dir / "music");
  writeWav(dir / "music" / "one.wav", 4800);
  writeWav(dir / "music" / "two.wav", 4800);
  write("Two",
        R"({"objects": [{"name": "K", "components": [{"class": "Keeper", "loadOnFirstUpdate": true,
            "next": "One"}, {"class": "AudioSource", "clip": "music/one.wav"},
            {"class": "AudioSource", "clip": "music/two.wav", "playOnAwake": true}]}]})");
  write(
      "One",
      R"({"objects": [{"name": "K", "components": [{"class": "AudioSource", "clip": "music/two.wav"}]}]})");
  t.scenes.addSceneDir(dir);  // the folder was read before these two were written
  open("Two");
  std::string error;
  // Weak pointers, so the test itself keeps neither clip alive. The strong pointer from get() is
  // gone at the end of the statement, leaving only the scene and the cache as holders.
  const std::weak_ptr<const bc::AudioClip> dropped =
      t.assets.get<bc::AudioClip>("music/one.wav", error);
  const std::weak_ptr<const bc::AudioClip> kept =
      t.assets.get<bc::AudioClip>("music/two.wav", error);
  ASSERT_FALSE(dropped.expired()) << error;
  t.frames(1);
  ASSERT_EQ(t.scenes.activeName(), "One");
  EXPECT_TRUE(dropped.expired()) << "no scene uses it";
  EXPECT_FALSE(kept.expired());
  // Compares pointers: a clip loaded afresh would be a different object.
  EXPECT_EQ(t.assets.get<bc::AudioClip>("music/two.wav", error), kept.lock()) << "cached still";
}

TEST_F(SceneSwitchTest, ReloadAndAFailedLoadThatKeepsTheOldScene) {
  open("Second");
  t.scenes.reload();
  t.frames(1);
  // One creation from opening and one from reloading the same scene.
  EXPECT_EQ(Keeper::created, 2);
  // The failed load must leave the old scene active and name the unknown class in the last log
  // entry.
  t.scenes.load("Broken");
  t.frames(1);
  EXPECT_EQ(t.scenes.activeName(), "Second");
  ASSERT_FALSE(t.log.entries().empty());
  EXPECT_NE(t.log.entries().back().text.find("unknown class 'Nope'"), std::string::npos);
}

TEST_F(SceneSwitchTest, BackgroundLoadWaitsForItsActivationSwitch) {
  open("Second");
  auto op = t.scenes.loadAsync("Third");
  // Must be set before any frame runs, or the scene could switch as soon as it is loaded. While
  // held back, progress stays at 0.9 and the operation isn't done, however many frames pass.
  op->allowSceneActivation = false;
  t.frames(5);
  EXPECT_EQ(t.scenes.activeName(), "Second");
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->done());
  op->allowSceneActivation = true;
  t.frames(1);
  EXPECT_TRUE(op->done());
  EXPECT_EQ(t.scenes.activeName(), "Third");
  EXPECT_NE(t.world().findByPath("/K3"), nullptr);

  // A scene that doesn't exist marks the operation as failed and leaves the active scene alone.
  auto missing = t.scenes.loadAsync("Nowhere");
  t.frames(1);
  EXPECT_TRUE(missing->failed());
  EXPECT_EQ(t.scenes.activeName(), "Third");
}

TEST_F(SceneSwitchTest, RoutineWaitingOnAnOperationResumesTheFrameItIsDone) {
  bc::World& w = t.emptyWorld();
  auto& a = w.createObject("a").add<Awaiter>();
  // Creating the world's objects runs onCreate, which starts the routine.
  w.createAll();
  t.frames(3);
  EXPECT_EQ(a.resumedFrame, -1);
  // Set between frames 3 and 4, so the routine must resume in frame 4 and not one later.
  a.op->finished = true;
  t.frames(1);
  EXPECT_EQ(a.resumedFrame, 4);
}

}  // namespace
