// The shipped third stage, played in process by the autoplayer: its bird flaps all along, follows
// the car, and once ahead of it plays "flyNormal" and flies off on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_components.h"
#include "autoplay/Autoplayer.h"
#include "platform/audio/register_audio.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "run/MainLine.h"
#include "run/TrackQuery.h"
#include "scenery/Stage3BirdTrigger.h"
#include "support/test_world.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Stage3Bird, FlapsFollowsAndFliesOffAhead) {
  beatcar::restoreGameStatics();
  bc::UiSystem ui;  // the autoplayer presses the start page's button; outlives the engine
  bctest::TestEngine t;
  beatcar::registerGameComponents(t.registry);
  bc::installAudioLoader(t.assets);
  bc::installPictureLoader(t.assets);
  bc::World& world = t.load(readFile(BC_GENERATED_DIR "/stages/Stage3.json"), "Stage3");
  t.engine->addSystem(&ui);
  auto autoplayer = makeAutoplayer(*t.engine);
  t.engine->setInputSource(autoplayer.get());

  const auto triggers = findInScene<Stage3BirdTrigger>(world);
  ASSERT_EQ(triggers.size(), 1u);
  Stage3BirdTrigger& trigger = *triggers[0];
  bc::Object& bird = *trigger.birdObj;
  // The template sits in the piece's wrapper, its wings inside it.
  auto* flight = bird.getInChildren<bc::AnimationPlayer>();
  ASSERT_NE(flight, nullptr) << "the bird's template plays its flight";
  bc::Object* wing = flight->object().child(1);
  ASSERT_NE(wing, nullptr);
  ASSERT_EQ(wing->name(), "WingL");

  // Until it is ahead of the car: follows once the car passed its gate, and flaps throughout.
  bool followed = false;
  float wingLow = 1e9f, wingHigh = -1e9f;
  int frames = 0;
  for (; frames < 60 * 120 && !(followed && !trigger.isShow); ++frames) {
    t.frames(1);
    followed = followed || trigger.isShow;
    const float z = wing->localEuler().z;
    const float signedZ = z > 180 ? z - 360 : z;
    wingLow = std::min(wingLow, signedZ);
    wingHigh = std::max(wingHigh, signedZ);
  }
  ASSERT_TRUE(followed) << "the car never reached the bird's gate; after " << frames
                        << " frames the run is " << (MainLine::instance->over ? "over" : "on");
  ASSERT_FALSE(trigger.isShow) << "the bird never got ahead of the car";
  EXPECT_GT(wingHigh - wingLow, 30) << "the wings flap";
  EXPECT_EQ(flight->currentClip(), "flyNormal");

  const bc::Vec3 from = flight->object().position();
  t.frames(120);
  const bc::Vec3 to = flight->object().position();
  EXPECT_GT(to.y - from.y, 5) << "it climbs";
  EXPECT_GT(glm::distance(to, from), 20) << "and flies off instead of stopping in mid-air";
  beatcar::restoreGameStatics();
}

}  // namespace
