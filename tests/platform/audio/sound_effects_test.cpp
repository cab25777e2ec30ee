// Sound effects loaded in the background: what a play finds is what a load on the spot gives,
// and a missing effect is logged once, by name, when the preload is taken over.
#include "platform/audio/sound_effects.h"

#include <gtest/gtest.h>

#include "platform/assets/assets.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/register_audio.h"
#include "platform/log/log.h"

namespace bc {
namespace {

TEST(SoundEffects, BackgroundPreloadGivesTheClipsALoadHereWouldAndLogsAMissingOneOnce) {
  const auto root = test::scratchDir("sfx");
  std::filesystem::create_directories(root / "sfx");
  test::writeFile(root / "sfx" / "tick.wav",
                  test::wavBytes({}, test::sine(4800, 48000, {1000}, 0.5f)));
  test::writeFile(root / "sfx" / "bad.wav", {std::byte{'R'}, std::byte{'I'}});
  Assets assets({root});
  installAudioLoader(assets);
  Log log;
  log.setEchoToStderr(false);
  Mixer mixer;
  {
    SoundEffects effects(mixer, assets, &log);
    effects.preloadInBackground({"tick", "gone", "bad"});
    effects.play("tick");  // takes the preload over
    effects.play("gone");
    effects.finishPreload();  // nothing left: logs nothing twice
    std::string error;
    const auto here = AudioClip::load(root / "sfx" / "tick.wav", error);
    ASSERT_NE(here, nullptr) << error;
    std::shared_ptr<const AudioClip> played;
    for (Mixer::VoiceId v = 1; v <= SoundEffects::kVoices && !played; ++v) played = mixer.clip(v);
    ASSERT_NE(played, nullptr) << "tick plays";
    ASSERT_EQ(played->frames(), here->frames());
    for (std::size_t f = 0; f < here->frames(); ++f)
      ASSERT_EQ(played->sample(f, 0), here->sample(f, 0)) << f;
    EXPECT_TRUE(effects.exists("tick"));
    EXPECT_FALSE(effects.exists("gone"));
  }
  std::vector<std::string> errors;
  for (const auto& e : log.entries())
    if (e.level == LogLevel::Error) errors.push_back(e.text);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("sound effect 'gone': asset 'sfx/gone.wav' not found"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("sound effect 'bad'"), std::string::npos) << errors[1];
}

// Destroyed while the thread still reads: it waits for it instead of leaving it running.
TEST(SoundEffects, DestroyedDuringABackgroundPreload) {
  Assets assets({test::scratchDir("sfx-none")});
  Mixer mixer;
  SoundEffects effects(mixer, assets, nullptr);
  effects.preloadInBackground({"a", "b"});
}

}  // namespace
}  // namespace bc
