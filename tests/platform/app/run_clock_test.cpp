// The run clock: a run follows its music's position, catches a stall up in short steps, and turns
// event stamps into run time; without music the frame clock rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "support/test_world.h"

namespace {

// Records the dt and run time of every step it is updated in.
class StepLog : public bc::Behaviour {
 public:
  static inline std::vector<std::pair<double, double>>* steps = nullptr;
  static void describe(bc::Fields<StepLog>&) {}
  void onUpdate() override { steps->emplace_back(time().dt, time().runTime); }
};

class RunClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StepLog::steps = &steps;
    t.registry.add<StepLog>("StepLog");
    t.load(R"({"objects": [{"name": "Log", "components": [{"class": "StepLog"}]}]})");
    voice = t.mixer.createVoice();
    // One second of silence: the music of the run.
    t.mixer.setClip(voice, bc::AudioClip::fromSamples(std::vector<float>(48000), 1));
  }
  void TearDown() override { StepLog::steps = nullptr; }
  double stepSum() const {
    double sum = 0;
    for (const auto& s : steps) sum += s.first;
    return sum;
  }

  bctest::TestEngine t;
  bc::Mixer::VoiceId voice = 0;
  std::vector<std::pair<double, double>> steps;
};

TEST_F(RunClockTest, AStallIsCaughtUpInShortStepsThatEndOnTheMusic) {
  t.frames(1);
  t.mixer.play(voice);
  t.runClock.follow(voice);
  steps.clear();
  // The loop stalled 0.3 s: the frame clock is capped at 0.1 s, the device played on.
  t.engine->frame(0.1, 1.0 / 60 + 0.3);
  const double music = t.mixer.position(voice);
  EXPECT_NEAR(stepSum(), music, 1e-9) << "the run moved by the music, not by the capped frame";
  ASSERT_GT(steps.size(), 1u);
  for (const auto& [dt, runTime] : steps) EXPECT_LE(dt, bc::Engine::kMaxStep + 1e-12);
  EXPECT_NEAR(steps.back().second, music, 1e-9) << "the last step ends where the music is";
  EXPECT_NEAR(steps.front().second, steps.front().first, 1e-9) << "steps start where it began";

  // A seek backwards is no advance, never a negative dt.
  t.mixer.setPosition(voice, 0.1);
  steps.clear();
  t.frames(1);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].first, 0.0);
}

TEST_F(RunClockTest, TheFrameClockRulesBeforeAndAfterTheMusic) {
  t.frames(3);
  for (const auto& s : steps) EXPECT_DOUBLE_EQ(s.first, t.dt) << "nothing followed yet";
  t.mixer.play(voice);
  t.runClock.follow(voice);
  t.frames(70);  // past the end of the one-second clip
  EXPECT_FALSE(t.runClock.followsMusic());
  steps.clear();
  t.engine->frame(0.05, 0.3);
  ASSERT_EQ(steps.size(), 1u) << "a frame on the frame clock stays whole";
  EXPECT_DOUBLE_EQ(steps[0].first, 0.05) << "and lasts the frame clock's dt";
}

TEST_F(RunClockTest, EventStampsBecomeRunTimesWithinTheFrameStep) {
  t.mixer.play(voice);
  t.runClock.follow(voice);
  t.frames(30);
  const double now = t.engine->now(), music = t.runClock.time();
  struct Case {
    double age, expected;
  } cases[] = {
      {0.0, music},            // at the frame's start
      {0.004, music - 0.004},  // 4 ms before it
      {1.0, music - t.dt},     // older than the step: its start
      {-1.0, music},           // stamped after the frame began: its end
  };
  for (const Case& c : cases)
    EXPECT_NEAR(t.runClock.timeOf(now - c.age), c.expected, 1e-9) << "age " << c.age;
}

}  // namespace
