// A home scene with just the carousel, the top bar's energy label, the confirm dialog and the
// home controller's car list, built for a number of cards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene_loader.h"
#include "select/ScrollRectHelper.h"
#include "support/game_engine.h"

namespace bctest {

using Json = nlohmann::json;

// Pages are 1024 units wide, so page positions and their midpoints are exact in float.
constexpr float kPageWidth = 1024;

// Each list may be shorter than the number of cards; the cards past its end take the default. With
// three cards and stageName {"X"}, the names become X, Stage2 and Stage3.
struct CarouselSetup {
  int cards = 3;
  std::vector<std::string> stageName;     // default "Stage" + (k + 1)
  std::vector<std::string> lightControl;  // default "0#1"
  std::vector<int> unLockValues;          // default 3 * k
  std::vector<bool> clips;                // which stages have a preview; default all
};

inline Json uiObject(const std::string& name, std::vector<Json> components = {},
                     std::vector<Json> children = {}) {
  Json o = {{"name", name}, {"components", components}};
  // The children key is left out when there are none, whereas components is written even when
  // empty.
  if (!children.empty()) o["children"] = children;
  return o;
}

inline Json imageObject(const std::string& name) {
  return uiObject(name, {{{"class", "Image"}}});
}

inline Json textObject(const std::string& name) {
  return uiObject(name, {{{"class", "Text"}}});
}

inline Json cardObject(int k) {
  // Both locks start inactive, so a test that finds one shown knows that it was turned on after
  // loading.
  Json lock = uiObject("Lock", {}, {uiObject("Icon"), textObject("Need")});
  lock["active"] = false;
  Json special = uiObject("SpecialLock");
  special["active"] = false;
  return uiObject(
      "Card" + std::to_string(k),
      {{{"class", "RectTransform"}, {"sizeDelta", {kPageWidth, 600}}}, {{"class", "Image"}}},
      {uiObject("Frame"), imageObject("Disc"),
       uiObject("Stars", {}, {imageObject("S0"), imageObject("S1"), imageObject("S2")}),
       textObject("Done"), lock, special});
}

// Fills the per-card lists in one loop, so entry k of each belongs to card k, then builds the tree
// whose paths the helper, home and hint components refer to. Renaming an object here means
// changing those path strings and the ones in CarouselTest.
inline Json carouselScene(const CarouselSetup& s) {
  Json cards = Json::array(), paths = Json::array(), titles = Json::array(), names = Json::array(),
       lights = Json::array(), unlocks = Json::array(), starts = Json::array(),
       clips = Json::array();
  for (int k = 0; k < s.cards; ++k) {
    const auto i = static_cast<size_t>(k);
    cards.push_back(cardObject(k));
    paths.push_back("/Canvas/Carousel/Content/Card" + std::to_string(k));
    titles.push_back("T" + std::to_string(k));
    names.push_back(i < s.stageName.size() ? s.stageName[i] : "Stage" + std::to_string(k + 1));
    lights.push_back(i < s.lightControl.size() ? s.lightControl[i] : "0#1");
    unlocks.push_back(i < s.unLockValues.size() ? s.unLockValues[i] : 3 * k);
    starts.push_back(0.5 * k);
    // A null keeps the list as long as the others; open() puts the real clip in its slot.
    clips.push_back(nullptr);
  }
  // One page per card: three cards make 3072 units in a view of 1024, leaving 2048 to scroll, so
  // the pages rest at normalized positions 0, 0.5 and 1, with midpoints 0.25 and 0.75.
  Json content = uiObject("Content",
                          {{{"class", "RectTransform"},
                            {"sizeDelta", {kPageWidth * static_cast<float>(s.cards), 600}}}},
                          {});
  content["children"] = cards;
  Json helper = {{"class", "ScrollRectHelper"},
                 {"listItem", paths},
                 {"titleList", titles},
                 {"stageName", names},
                 {"lightControl", lights},
                 {"musicClips", clips},
                 {"musicStartTime", starts},
                 {"unLockValues", unlocks},
                 {"MusicLine", "/Canvas/MusicLine"},
                 {"CoverObj", "/Canvas/Cover"},
                 {"TitleText", "/Canvas/Title"},
                 {"MainAudioSource", "/Preview"},
                 {"TabLeft0Button", "/Canvas/TabL0"},
                 {"TabLeft1Button", "/Canvas/TabL1"},
                 {"TabRight0Button", "/Canvas/TabR0"},
                 {"TabRight1Button", "/Canvas/TabR1"},
                 {"FlgTask", "/Canvas/FlgTask"}};
  Json carousel = uiObject("Carousel",
                           {{{"class", "RectTransform"}, {"sizeDelta", {kPageWidth, 600}}},
                            {{"class", "ScrollView"}, {"content", "Content"}},
                            helper},
                           {content});
  Json page = uiObject(
      "Page", {},
      {uiObject("Panel", {}, {textObject("Title"), textObject("Info"), textObject("Label")})});
  // The dialog starts hidden, so its being shown later tells a test that it was opened.
  page["active"] = false;
  Json canvas =
      uiObject("Canvas", {{{"class", "Canvas"}}, {{"class", "RectTransform"}}},
               {textObject("Energy"), carousel, imageObject("Cover"), textObject("Title"),
                uiObject("MusicLine", {{{"class", "AlphaGroup"}}}), uiObject("FlgTask"),
                uiObject("TabL0"), uiObject("TabL1"), uiObject("TabR0"), uiObject("TabR1"), page});
  return {{"name", "MainPage"},
          {"objects",
           {canvas, uiObject("Preview", {{{"class", "AudioSource"}}}),
            uiObject("Home", {{{"class", "MainPageController"},
                               {"MainShandianText", "/Canvas/Energy"},
                               {"CarHelpLineNum", {7, 11}}}}),
            uiObject("Hint", {{{"class", "HintManager"},
                               {"HintPage", "/Canvas/Page"},
                               {"AddDialogObj", "/Canvas/Page/Panel"},
                               {"TitleText", "/Canvas/Page/Panel/Title"},
                               {"InfoText", "/Canvas/Page/Panel/Info"},
                               {"ButtonText", "/Canvas/Page/Panel/Label"}}})}}};
}

// Records that the scene should find are written after seeded() and before open(). The accessors
// that follow open() need the world it builds, and helper is null until then.
struct CarouselTest : ::testing::Test {
  GameEngine g;
  ScrollRectHelper* helper = nullptr;
  // The pictures are empty images with a label, so they are to be told apart by pointer and not by
  // content.
  std::shared_ptr<const bc::Picture> unlit = bc::Picture::make(bc::Image{}, "unlit");
  std::shared_ptr<const bc::Picture> lit = bc::Picture::make(bc::Image{}, "lit");
  // Indexed by card, like clips, where an entry is null if the setup asks for no preview.
  std::vector<std::shared_ptr<const bc::Picture>> covers;
  std::vector<std::shared_ptr<const bc::AudioClip>> clips;

  // The store as the seeding leaves it, so records written before open() are kept.
  void seeded() { g.prefs().setInt(GmaeAtribute::StageDataVersion, 1); }

  // Builds the scene, gives it pictures and clips, and opens it (creation handlers run).
  void open(const CarouselSetup& s = {}) {
    g.t.emptyWorld();
    bc::SceneLoader loader(g.t.registry, g.t.services);
    std::string error;
    auto world = loader.loadJson(carouselScene(s), "MainPage", error);
    ASSERT_TRUE(world) << error;
    // Taken from the world before it is opened, since the pictures and clips have to be in place
    // when the creation handlers run in openWorld.
    auto* h = world->findByPath("/Canvas/Carousel")->get<ScrollRectHelper>();
    h->starSprite0 = unlit;
    h->starSprite1 = lit;
    covers.clear();
    clips.clear();
    for (int k = 0; k < s.cards; ++k) {
      covers.push_back(bc::Picture::make(bc::Image{}, "cover" + std::to_string(k)));
      h->listItem[static_cast<size_t>(k)]->get<bc::UiImage>()->sprite = covers.back();
      // A card beyond the end of the list has a preview, so an empty list means one for each card.
      const bool clip = static_cast<size_t>(k) >= s.clips.size() || s.clips[static_cast<size_t>(k)];
      // Silence, 192000 samples long: four seconds at 48 kHz, which leaves room for the start
      // times of 0.5 * k up to card 7 at 3.5 s.
      clips.push_back(clip ? bc::AudioClip::fromSamples(std::vector<float>(48000 * 4, 0.0f), 1,
                                                        bc::AudioClip::kSampleRate,
                                                        "clip" + std::to_string(k))
                           : nullptr);
      h->musicClips[static_cast<size_t>(k)] = clips.back();
    }
    g.t.engine->openWorld(std::move(world), "MainPage");
    helper = ScrollRectHelper::instance;
    // The world has been moved into the engine, but h still points to its component; the instance
    // set on opening has to be that same one.
    ASSERT_EQ(helper, h);
  }

  bc::ScrollView& srect() { return *helper->srect; }
  float position() { return srect().horizontalNormalizedPosition(); }
  // A drag from where the carousel stands to `to`, lasting `ms` milliseconds of the game clock.
  void drag(float to, int ms) {
    // The order matters: the clock advances between beginDrag and endDrag, so that the drag lasts
    // ms (250 gives 0.25 s), and the new position is in place before the release. It is set
    // directly rather than by moving the pointer.
    srect().beginDrag({0, 0});
    srect().setHorizontalNormalizedPosition(to);
    g.t.clock.advance(ms / 1000.0);
    srect().endDrag();
  }
  // The distance is in normalized units: with three cards one page is 0.5, with five it is 0.25.
  void dragBy(float delta, int ms) { drag(position() + delta, ms); }

  bc::Object& card(int k) { return g.obj("/Canvas/Carousel/Content/Card" + std::to_string(k)); }
  bool shown(const std::string& path) { return g.obj(path).activeSelf(); }
  std::string title() { return g.text("/Canvas/Title"); }
  // A bare pointer, for comparing with covers[k].get(); the caller does not own the picture.
  const bc::Picture* cover() { return g.get<bc::UiImage>("/Canvas/Cover").sprite.get(); }
  bc::AudioSource& preview() { return g.get<bc::AudioSource>("/Preview"); }
  bool lineShown() { return shown("/Canvas/MusicLine"); }
  std::string dialogTitle() { return g.text("/Canvas/Page/Panel/Title"); }
  std::string dialogInfo() { return g.text("/Canvas/Page/Panel/Info"); }
};

}  // namespace bctest
