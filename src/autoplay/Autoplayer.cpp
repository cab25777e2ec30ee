#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <string>

#include "core/GmaeAtribute.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"
#include "run/MainLine.h"
#include "run/TrackQuery.h"
#include "run/TurnMarker.h"

namespace {

// Frames a scene is left alone before the road's buttons are pressed.
constexpr int kSettleFrames = 30;

// The music time (without the timing offset) the runner was placed at.
float startTime(const MainLine& r) {
  switch (GmaeAtribute::currentStageCheckPoint) {
    case 1:
      return r.checkPoint1Time + r.BaseSpanTime;
    case 2:
      return r.checkPoint2Time + r.BaseSpanTime;
    default:
      return r.checkPoint0Time + r.BaseSpanTime;
  }
}

}  // namespace

void Autoplayer::readScene(bc::World& world, MainLine& runner) {
  world_ = &world;
  runner_ = &runner;
  turns_.clear();
  for (const TurnMarker* m : findInScene<TurnMarker>(world))
    turns_.push_back({m->turn, m->time, m->hold, m->object().position()});
  std::sort(turns_.begin(), turns_.end(),
            [](const Turn& a, const Turn& b) { return a.index < b.index; });
  // A run from a checkpoint has the turns before it behind it.
  const float from = startTime(runner);
  next_ = 0;
  while (next_ < turns_.size() && turns_[next_].time <= from) ++next_;
  starter_.reset(world);
  holding_ = false;
  sawHoldMode_ = false;
}

bool Autoplayer::clickButtonCalling(bc::World& world, std::string_view method,
                                    bc::InputState& state) {
  for (bc::Button* b : findInScene<bc::Button>(world)) {
    if (!b->object().activeInHierarchy() || !b->interactable || !callsMethod(*b, method)) continue;
    state.clicks.push_back(b->object().path());
    return true;
  }
  return false;
}

void Autoplayer::drive(bc::World& world, bc::InputState& state, bool runOver) {
  const uint64_t frame = world.time().frame;
  if (&world != roadWorld_ || frame <= roadFrame_) settleFrames_ = 0;  // a new scene
  roadWorld_ = &world;
  roadFrame_ = frame;
  // Let the new scene's glides and fades settle before pressing anything.
  if (++settleFrames_ < kSettleFrames) return;
  // Home again after a round: count it, and start the next one if any are left.
  if (wentHome_ && !runOver && settleFrames_ == kSettleFrames && world.name() != "Loading") {
    ++roundsHome_;
    if (bc::Log* log = world.services().log)
      log->info("autoplay: round " + std::to_string(roundsHome_) + " home");
    if (roundsHome_ < rounds_) pressedStart_ = cameFromHome_ = wentHome_ = false;
  }
  if (!runOver && world.name() != "Loading" && !pressedStart_ &&
      clickButtonCalling(world, "startMusicHandler", state)) {
    pressedStart_ = true;
    cameFromHome_ = true;
    return;
  }
  if (runOver && cameFromHome_ && !wentHome_ && clickButtonCalling(world, "GoHomeHandler", state))
    wentHome_ = true;
}

void Autoplayer::release(bc::InputState& state) {
  if (!holding_) return;
  state.pointerReleased = true;
  state.pointerHeld = false;
  holding_ = false;
}

void Autoplayer::sample(bc::InputState& state, double now) {
  bc::World* world = engine_.world();
  MainLine* runner = MainLine::instance;
  // A watched replay plays itself (ReplayInput).
  if (!world || GmaeAtribute::runKind == RunKind::Replay) return;
  if (!runner || sceneOf(*runner) != world) {
    world_ = nullptr;
    drive(*world, state, false);
    return;
  }
  // A reload builds a new World, possibly at the old address: its frame count starts again.
  const uint64_t frame = world->time().frame;
  if (world != world_ || runner != runner_ || frame <= lastFrame_) readScene(*world, *runner);
  lastFrame_ = frame;
  if (holding_) state.pointerHeld = true;

  if (runner->over || runner->win) {
    release(state);
    if (runner->over) drive(*world, state, true);
    return;
  }

  if (!runner->start) {
    starter_.press(*runner, state);
    return;
  }

  if (holding_) {
    if (!runner->commonClick) sawHoldMode_ = true;
    if (sawHoldMode_ && runner->commonClick) release(state);
  }

  // This frame the runner first moves by speed * run dt, then reads the taps: every turn point
  // this step reaches is tapped at the moment the runner gets there, stamped like a real tap.
  const double runDt = engine_.runDt();
  const float speed = runner->MainLineSpeed;
  const float step = speed * static_cast<float>(runDt);
  bc::Vec3 at = runner->object().position();
  bc::Vec3 forward = runner->object().forward();
  float reached = 0;  // distance of this step already driven up to the last tap
  while (next_ < turns_.size() && speed > 0) {
    const Turn& t = turns_[next_];
    const float ahead = glm::dot(t.position - at, forward);
    if (ahead >= step - reached) break;
    ++next_;
    // Far behind: the runner never came this way (a scene edited by hand); leave it.
    if (ahead < -4 * step - 1) continue;
    reached += std::max(ahead, 0.0f);
    const double when = now - (runDt - static_cast<double>(reached / speed));
    if (t.hold && !holding_) {
      state.pointer = kPlayerPressPoint;
      state.pointerPressed = true;
      state.pointerHeld = true;
      holding_ = true;
      sawHoldMode_ = !runner->commonClick;
    } else {
      state.spacePressed = true;
    }
    state.addTap(when);
    // The next turn point, if this step reaches it too, lies along the new heading.
    if (next_ >= turns_.size()) break;
    const bc::Vec3 leg = turns_[next_].position - t.position;
    if (glm::dot(leg, leg) <= 0) break;
    at = t.position;
    forward = glm::normalize(leg);
  }
}

std::unique_ptr<bc::InputSource> makeAutoplayer(const bc::Engine& engine, int rounds) {
  return std::make_unique<Autoplayer>(engine, rounds);
}
