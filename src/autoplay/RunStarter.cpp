/*
 * Gets a run going through ordinary input: clicks on the start button first, then a space press.
 * reset() has to run for each new scene before press(), because the collected button pointers
 * belong to the scene's objects.
 */
#include "autoplay/RunStarter.h"

#include <algorithm>

#include "core/GmaeAtribute.h"
#include "platform/input/input_state.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"
#include "run/MainLine.h"
#include "run/TrackQuery.h"

namespace {

// Frames between two clicks of a start button that is still showing.
constexpr int kClickRetryFrames = 10;

}  // namespace

bool callsMethod(const bc::Button& button, std::string_view method) {
  return std::any_of(button.onClick.begin(), button.onClick.end(),
                     [&](const bc::Action& a) { return a.method && a.method->name == method; });
}

void RunStarter::reset(const bc::World& world) {
  buttons_.clear();
  for (bc::Button* b : findInScene<bc::Button>(world))
    if (callsMethod(*b, "StartGameHandler")) buttons_.push_back(b);
  clickCooldown_ = 0;
}

void RunStarter::press(const MainLine& runner, bc::InputState& state) {
  for (const bc::Button* b : buttons_) {
    if (!b->object().activeInHierarchy() || !b->interactable) continue;
    // After a click the counter goes from 10 down to 1 without clicking, so the next click comes
    // on the 11th call.
    if (clickCooldown_-- <= 0) {
      state.clicks.push_back(b->object().path());
      clickCooldown_ = kClickRetryFrames;
    }
    // Returning even without a click holds back the starting tap while a start button is showing.
    return;
  }
  if (GmaeAtribute::startButton && runner.down) state.spacePressed = true;
}
