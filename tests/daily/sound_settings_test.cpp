// The settings page's sound panel: volume and mute presses move the labels and sliders, store the
// new keys, and change what the mixer puts out; stores without the keys play at full volume.
#include <cmath>
#include <utility>
#include <vector>

#include "core/SavedData.h"
#include "core/Sounds.h"
#include "daily_home.h"

namespace dailytest {
namespace {

// Only the music slider is interactable and wired to a handler; the effects slider has neither,
// which the display-only check relies on. The effects row sits 300 units below the music row, so a
// pointer aimed at one 40-unit-high slider cannot touch the other.
constexpr const char* kPanel = R"({"objects": [{"name": "Canvas",
  "components": [{"class": "Canvas"}, {"class": "RectTransform"},
    {"class": "SoundSettings", "MusicSlider": "/Canvas/Music", "MusicText": "/Canvas/MusicValue",
     "EffectsSlider": "/Canvas/Effects", "EffectsText": "/Canvas/EffectsValue",
     "MuteText": "/Canvas/Mute/Label"}],
  "children": [
    {"name": "Music", "components": [{"class": "RectTransform", "sizeDelta": [400, 40]},
      {"class": "Image"}, {"class": "Slider", "interactable": true,
       "onValueChanged": [{"target": "/Canvas", "call": "SoundSettings.musicSliderHandler"}]}]},
    {"name": "MusicValue", "components": [{"class": "RectTransform"}, {"class": "Text"}]},
    {"name": "Effects", "components": [{"class": "RectTransform", "sizeDelta": [400, 40],
      "anchoredPosition": [0, -300]}, {"class": "Image"}, {"class": "Slider"}]},
    {"name": "EffectsValue", "components": [{"class": "RectTransform"}, {"class": "Text"}]},
    {"name": "MusicDown", "components": [{"class": "RectTransform"},
      {"class": "Button", "onClick": [{"target": "/Canvas", "call": "SoundSettings.musicDownHandler"}]}]},
    {"name": "MusicUp", "components": [{"class": "RectTransform"},
      {"class": "Button", "onClick": [{"target": "/Canvas", "call": "SoundSettings.musicUpHandler"}]}]},
    {"name": "EffectsDown", "components": [{"class": "RectTransform"},
      {"class": "Button", "onClick": [{"target": "/Canvas", "call": "SoundSettings.effectsDownHandler"}]}]},
    {"name": "Mute", "components": [{"class": "RectTransform"},
      {"class": "Button", "onClick": [{"target": "/Canvas", "call": "SoundSettings.muteHandler"}]}],
     "children": [{"name": "Label", "components": [{"class": "RectTransform"}, {"class": "Text"}]}]}
  ]}]})";

// Presses, moves and releases the pointer on the frames the test asks for.
class PointerInput : public bc::InputSource {
 public:
  // The press and release flags last one frame: the exchange clears them as they are read, so a
  // test sets them again for each new click. The hold is carried in s.pointerHeld from one call to
  // the next and ends on the frame of the release, so a drag needs just one press and then changes
  // of position.
  void sample(bc::InputState& s, double) override {
    s.pointer = at;
    s.pointerPressed = std::exchange(press, false);
    s.pointerReleased = std::exchange(release, false);
    s.pointerHeld = s.pointerPressed || (s.pointerHeld && !s.pointerReleased);
  }
  bc::Vec2 at{0};
  bool press = false, release = false;
};

// Loads the panel into the shared engine and measures the mixer's real output, so a test can
// compare what is shown, what is stored and what is heard. A test that wants other stored values
// must put them in place before calling open().
class SoundPanel : public DailyHome {
 protected:
  void open() { t.load(kPanel, "sound_panel.json"); }
  float slider(const std::string& path) { return t.obj(path).get<bc::Slider>()->value; }
  // RMS of 0.1 s of a constant music voice and a constant effect mixed together.
  double mixedRms(float music, float effect) {
    // Constant signals make the expected value simple: both voices add up sample by sample, so the
    // RMS is the sum of the scaled levels. At full volume 0.2 and 0.1 give 0.3.
    bc::Mixer::VoiceId m = t.mixer.createVoice();
    bc::Mixer::VoiceId e = t.mixer.createVoice();
    t.mixer.setClip(m, bc::AudioClip::fromSamples(std::vector<float>(4800, music), 1));
    t.mixer.setClip(e, bc::AudioClip::fromSamples(std::vector<float>(4800, effect), 1));
    // Only the effect is moved to another bus. The music voice stays on the one it was created
    // with, which the tests expect to follow the music volume.
    t.mixer.setBus(e, bc::Mixer::Bus::Effects);
    t.mixer.play(m);
    t.mixer.play(e);
    // The mixer writes two interleaved channels, so 4800 frames need 9600 floats.
    std::vector<float> out(4800 * 2);
    t.mixer.mix(out.data(), 4800);
    // Both voices go away again, so a second measurement in the same test does not add to the
    // first.
    t.mixer.destroyVoice(m);
    t.mixer.destroyVoice(e);
    double sum = 0;
    for (const float s : out) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(out.size()));
  }
};

TEST_F(SoundPanel, AStoreWithoutTheKeysPlaysAtFullVolume) {
  open();
  EXPECT_EQ(text("/Canvas/MusicValue"), "100");
  EXPECT_EQ(text("/Canvas/EffectsValue"), "100");
  EXPECT_EQ(text("/Canvas/Mute/Label"), "静音：关");
  EXPECT_EQ(slider("/Canvas/Music"), 100.0f);
  EXPECT_NEAR(mixedRms(0.2f, 0.1f), 0.3, 1e-5);
  EXPECT_TRUE(t.prefs.all().empty()) << "reading the defaults creates no key";
}

TEST_F(SoundPanel, PressesStoreTheValuesAndScaleTheMix) {
  open();
  // Each press takes off 10, so five of them bring 100 down to 50.
  for (int i = 0; i < 5; ++i) click("/Canvas/MusicDown");
  EXPECT_EQ(text("/Canvas/MusicValue"), "50");
  EXPECT_EQ(slider("/Canvas/Music"), 50.0f);
  EXPECT_EQ(pref(prefkey::MusicVolume), 50);
  // Music at (50 / 100)^2, effects untouched.
  EXPECT_NEAR(mixedRms(0.2f, 0.1f), 0.2 * 0.25 + 0.1, 1e-5);
  click("/Canvas/MusicUp");
  EXPECT_EQ(pref(prefkey::MusicVolume), 60);

  for (int i = 0; i < 12; ++i) click("/Canvas/EffectsDown");  // held at 0
  EXPECT_EQ(text("/Canvas/EffectsValue"), "0");
  EXPECT_EQ(pref(prefkey::EffectsVolume), 0);
  // Music is at 60 after the press up, so its gain is 0.6 squared, 0.36; the effect at volume 0
  // adds nothing.
  EXPECT_NEAR(mixedRms(0.2f, 0.1f), 0.2 * 0.36, 1e-5);

  click("/Canvas/Mute");
  EXPECT_EQ(text("/Canvas/Mute/Label"), "静音：开");
  EXPECT_EQ(pref(prefkey::SoundMute), 1);
  // Compared exactly: mute has to give true silence even though the stored music volume is still
  // 60.
  EXPECT_EQ(mixedRms(0.2f, 0.1f), 0.0);
  click("/Canvas/Mute");
  EXPECT_EQ(pref(prefkey::SoundMute), 0);
}

TEST_F(SoundPanel, DraggingTheSliderSetsTheVolumeAndADisplayOnlyOneStaysPut) {
  open();
  PointerInput pointer;
  t.engine->setInputSource(&pointer);
  // The music slider spans x -200 .. 200 at the canvas centre.
  pointer.at = {-100, 0};
  // x = -100 lies a quarter of the way from -200 to 200, so the slider goes to 25 on the frame of
  // the press itself.
  pointer.press = true;
  t.frames(1);
  EXPECT_EQ(pref(prefkey::MusicVolume), 25);
  EXPECT_EQ(text("/Canvas/MusicValue"), "25");
  // No new press: the hold carries the drag on. y = 10 is still within the slider's height, and x
  // = 100 gives (100 + 200) / 400, or 75.
  pointer.at = {100, 10};
  t.frames(1);
  EXPECT_EQ(pref(prefkey::MusicVolume), 75);
  pointer.at = {900, 10};  // past the end: held at the maximum
  t.frames(1);
  EXPECT_EQ(pref(prefkey::MusicVolume), 100);
  pointer.at = {0, 0};
  // The position on the release frame still counts, so the value ends at 50 and not at the 100 of
  // the frame before.
  pointer.release = true;
  t.frames(1);
  EXPECT_EQ(pref(prefkey::MusicVolume), 50);
  EXPECT_NEAR(t.mixer.busVolume(bc::Mixer::Bus::Music), 0.25f, 1e-6);
  pointer.at = {-200, 0};  // moving after the release changes nothing
  t.frames(1);
  EXPECT_EQ(pref(prefkey::MusicVolume), 50);

  // The effects slider is display-only here: a press on it leaves it alone.
  pointer.at = {-150, -300};
  // If the slider took this press, x = -150 would move it to 12.5.
  pointer.press = true;
  t.frames(1);
  pointer.release = true;
  t.frames(1);
  EXPECT_EQ(slider("/Canvas/Effects"), 100.0f);
  // The fallback of -1 comes back only when the key is absent, so the press has stored nothing
  // either.
  EXPECT_EQ(t.prefs.getInt(prefkey::EffectsVolume, -1), -1);
  // The engine was given the address of a local, so the fixture's own input goes back before that
  // local is destroyed.
  t.engine->setInputSource(&input);
}

TEST_F(SoundPanel, StoredValuesComeBackAndOutOfRangeOnesAreHeld) {
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "sound_settings_test";
  // Clears what an interrupted earlier run may have left, so the values read below are the ones
  // written here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // The inner scope destroys this store before the file is opened again, so the values have to
    // come back from disk.
    auto store = bc::SqlitePrefs::open(dir / "prefs.db", t.log);
    store->setInt(prefkey::MusicVolume, 250);
    store->setInt(prefkey::EffectsVolume, 30);
    store->setInt(prefkey::SoundMute, 1);
  }
  auto store = bc::SqlitePrefs::open(dir / "prefs.db", t.log);
  // Sets the mixer with no panel loaded: 250 is held at 100 and gives gain 1, while 30 gives 0.3
  // squared, 0.09.
  applySoundPrefs(*store, t.mixer);
  EXPECT_EQ(t.mixer.busVolume(bc::Mixer::Bus::Music), 1.0f);
  EXPECT_NEAR(t.mixer.busVolume(bc::Mixer::Bus::Effects), 0.09f, 1e-6);
  EXPECT_TRUE(t.mixer.muted());
  t.services.prefs = store.get();
  open();
  EXPECT_EQ(text("/Canvas/MusicValue"), "100");
  EXPECT_EQ(text("/Canvas/EffectsValue"), "30");
  EXPECT_EQ(text("/Canvas/Mute/Label"), "静音：开");
  // The local store dies at the end of the test, before the fixture, so the services must point at
  // the fixture's store again.
  t.services.prefs = &t.prefs;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dailytest
