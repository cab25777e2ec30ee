// The run's sounds in the mix: a turn's tick on the music sample of its tap, and the master
// limiter holding every stage's music with every effect on top under full scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Sounds.h"
#include "platform/audio/sound_effects.h"
#include "run_test_support.h"

namespace runtest {
namespace {

constexpr int kRate = bc::Mixer::kSampleRate;

// Replaces the simulated device with one that keeps what it mixes, as a headless render would.
class Recorder {
 public:
  explicit Recorder(bctest::TestEngine& t) : t_(t) {
    t.engine->setAudioPump([this](double dt) { pump(dt); });
  }
  ~Recorder() {
    t_.engine->setAudioPump([&t = t_](double dt) { t.audio->pump(dt); });
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  void pump(double dt) {
    carry_ += dt * kRate;
    const int n = static_cast<int>(std::floor(carry_));
    carry_ -= n;
    buffer_.resize(static_cast<std::size_t>(n) * 2);
    t_.mixer.mix(buffer_.data(), n);
    for (int i = 0; i < n; ++i) left.push_back(buffer_[static_cast<std::size_t>(i) * 2]);
  }
  std::vector<float> left;

 private:
  bctest::TestEngine& t_;
  double carry_ = 0;
  std::vector<float> buffer_;
};

class RunSound : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    t.services.effects = &effects;
  }
  void TearDown() override {
    t.services.effects = nullptr;
    RunTest::TearDown();
  }
  bc::SoundEffects effects{t.mixer, t.assets, &t.log};
};

TEST_F(RunSound, TurnTickStartsOnTheMusicSampleOfItsTap) {
  for (const double fps : {60.0, 37.0}) {  // 37 fps: frames do not fall on whole samples
    SCOPED_TRACE(fps);
    t.dt = 1.0 / fps;
    load(runnerScene());
    Recorder rec(t);
    frames(3);
    MainLine& r = runner();
    tap();  // starts the music: its first sample is the first one mixed after this frame
    const std::size_t musicStart = rec.left.size();
    std::vector<double> tapTimes;
    for (int k = 0; k < 4; ++k) {
      frames(17 + 5 * k);
      tap();
      tapTimes.push_back(r.StartAudio->time());
    }
    frames(10);
    // The music is silent: every non-zero sample belongs to a tick.
    std::vector<std::size_t> onsets;
    for (std::size_t i = musicStart; i < rec.left.size(); ++i)
      if (rec.left[i] != 0.0f && (onsets.empty() || i > onsets.back() + kRate / 20))
        onsets.push_back(i);
    ASSERT_EQ(onsets.size(), tapTimes.size());
    for (std::size_t k = 0; k < onsets.size(); ++k) {
      const double heard = static_cast<double>(onsets[k] - musicStart) / kRate;
      EXPECT_NEAR(heard, tapTimes[k], 0.001) << "tick " << k;
    }
  }
}

TEST_F(RunSound, LimiterKeepsEveryStageWithEveryEffectUnderFullScale) {
  for (int stage = 1; stage <= 6; ++stage) {
    SCOPED_TRACE(stage);
    std::string error;
    const auto music =
        t.assets.get<bc::AudioClip>("music/stage" + std::to_string(stage) + ".ogg", error);
    ASSERT_NE(music, nullptr) << error;
    // The loudest moment of the track, with every effect starting on it.
    const auto samples = music->samples();
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (std::abs(samples[i]) > std::abs(samples[loudest])) loudest = i;
    const double at = static_cast<double>(loudest / 2) / kRate;
    const bc::Mixer::VoiceId voice = t.mixer.createVoice();
    t.mixer.setClip(voice, music);
    t.mixer.setPosition(voice, std::max(0.0, at - 0.05));
    t.mixer.play(voice);
    for (const std::string_view name : sound::All) effects.playAt(name, voice, at);
    std::vector<float> out(static_cast<std::size_t>(kRate) * 2);
    t.mixer.mix(out.data(), kRate);
    float peak = 0;
    for (const float s : out) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, bc::Mixer::kLimiterCeiling);
    EXPECT_GT(peak, 0.5f) << "the music and the effects were heard";
    t.mixer.destroyVoice(voice);
  }
}

}  // namespace
}  // namespace runtest
