#include "run/MainLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/Sounds.h"
#include "core/Version.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/run_clock.h"
#include "platform/audio/sound_effects.h"
#include "platform/config/config.h"
#include "platform/input/input_state.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_components.h"
#include "platform/scene/scene_manager.h"
#include "replay/ReplayStore.h"
#include "run/Follow.h"
#include "run/MainLineInit.h"
#include "run/TrackMarkers.h"
#include "run/TrackQuery.h"
#include "run/TurnMarker.h"
#include "runpages/PauseManager.h"
#include "runpages/ShowPageManager.h"

namespace {

// Two headings are the same when they are this close (squared distance).
constexpr float kSameHeading = 1e-10f;
// Every tenth of a second is plenty for a ghost: the corners are sampled on their own.
constexpr double kPathSampleSeconds = 0.1;

// Compares raw Euler components without wrapping, so headings of 0 and 360 degrees count as
// different.
bool sameHeading(bc::Vec3 a, bc::Vec3 b) {
  const bc::Vec3 d = a - b;
  return glm::dot(d, d) < kSameHeading;
}

// Gathers the numbered checkpoint fields so that a single index picks a matching set.
struct CheckPoint {
  float time;
  bc::Vec3 position, cameraOffset, cameraTurn;
  bool firstHeading;
  float smoothTime;
};

}  // namespace

void MainLine::describe(bc::Fields<MainLine>& f) {
  f("BaseSpanTime", &MainLine::BaseSpanTime);
  f("checkPoint0Vector", &MainLine::checkPoint0Vector)("checkPoint0Time",
                                                       &MainLine::checkPoint0Time)(
      "InitCarmera0Vector", &MainLine::InitCarmera0Vector)("InitCarmera0Roation",
                                                           &MainLine::InitCarmera0Roation)(
      "checkPoint0TargetInit", &MainLine::checkPoint0TargetInit)("checktPoint0SmoothTime",
                                                                 &MainLine::checktPoint0SmoothTime);
  f("checkPoint1Vector", &MainLine::checkPoint1Vector)("checkPoint1Time",
                                                       &MainLine::checkPoint1Time)(
      "InitCarmera1Vector", &MainLine::InitCarmera1Vector)("InitCarmera1Roation",
                                                           &MainLine::InitCarmera1Roation)(
      "checkPoint1TargetInit", &MainLine::checkPoint1TargetInit)("checktPoint1SmoothTime",
                                                                 &MainLine::checktPoint1SmoothTime);
  f("checkPoint2Vector", &MainLine::checkPoint2Vector)("checkPoint2Time",
                                                       &MainLine::checkPoint2Time)(
      "InitCarmera2Vector", &MainLine::InitCarmera2Vector)("InitCarmera2Roation",
                                                           &MainLine::InitCarmera2Roation)(
      "checkPoint2TargetInit", &MainLine::checkPoint2TargetInit)("checktPoint2SmoothTime",
                                                                 &MainLine::checktPoint2SmoothTime);
  f("CarmeraObject", &MainLine::CarmeraObject)("KeepFoward", &MainLine::KeepFoward)(
      "ChangeVector", &MainLine::ChangeVector)("Block_Foward1", &MainLine::Block_Foward1)(
      "Block_Foward2", &MainLine::Block_Foward2)("Block_Foward3", &MainLine::Block_Foward3)(
      "StartAudio", &MainLine::StartAudio)("moveTarget", &MainLine::moveTarget)(
      "MainLineSpeed", &MainLine::MainLineSpeed)("ClickEffect", &MainLine::ClickEffect)(
      "lightImage", &MainLine::lightImage)("lightSprite0", &MainLine::lightSprite0)(
      "lightSprite1", &MainLine::lightSprite1)("defaultCarObj", &MainLine::defaultCarObj);
  f.method("doCollisionGameOver", &MainLine::doCollisionGameOver);
  f.method("gameoverAni", &MainLine::gameoverAni);
  f.method("GameOver", &MainLine::GameOver);
  f.method("GameStart", &MainLine::GameStart);
  f.method("GameContinue", &MainLine::GameContinue);
  f.method("UpdateMainCarAni", &MainLine::UpdateMainCarAni);
  f.method("pauseCarAni", &MainLine::pauseCarAni);
  f.method("resumeCarAni", &MainLine::resumeCarAni);
  f.method("getCurrentTimesHandler", &MainLine::getCurrentTimesHandler);
  f.method("LightObjSwitch", &MainLine::LightObjSwitch);
}

MainLine::~MainLine() {
  // Another runner may have taken over the pointer by now, and clearing it blindly would lose that
  // one.
  if (instance == this) instance = nullptr;
}

void MainLine::onCreate() {
  instance = this;
  reduceMotion_ = reduceMotion(services().prefs);
  if (bc::World* scene = sceneOf(*this))
    starsInScene_ = static_cast<int>(findInScene<StarController>(*scene).size());

  // The car chosen at home; a stage opened on its own drives the default car.
  const bc::Object* car = GmaeAtribute::currentCarObj.get();
  if (!car) car = defaultCarObj.root;
  if (car) {
    CarObjTemp = &instantiate(*car);
    CarObjTemp->setParent(&object(), true);
    CarObjTemp->setLocalPosition(bc::Vec3(0));
    lightObj = CarObjTemp->child(0);
    MainBody = CarObjTemp->child(1);
  }
  LightObjSwitch(GmaeAtribute::isLightFlg);
  // Practice below full speed: the music is stretched, pitch kept; positions stay the music's
  // seconds, so the run clock, and with it everything timed, slows with it.
  if (StartAudio && StartAudio->clip && GmaeAtribute::runSpeed < 100)
    StartAudio->setClip(bc::AudioClip::stretched(StartAudio->clip, GmaeAtribute::runSpeed / 100.0));
  clipLength = StartAudio ? StartAudio->clipLength() : 0.0f;
  if (moveTarget == 1) Block_Foward2 = Block_Foward3;
  bodyMoveParam = {
      bc::Vec3(0, 0.2f, 0),
      {.time = 0.25f, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong, .local = true}};

  // A watched replay plays with the offset it was recorded with.
  const int spanMillis = GmaeAtribute::runKind == RunKind::Replay
                             ? GmaeAtribute::replayOffsetMs
                             : services().prefs->getInt(prefkey::GameTimeSpan, 0);
  const float offset = static_cast<float>(spanMillis) / 1000.0f;
  offset_ = offset;

  const int k = GmaeAtribute::currentStageCheckPoint;
  const CheckPoint points[] = {
      {checkPoint0Time, checkPoint0Vector, InitCarmera0Vector, InitCarmera0Roation,
       checkPoint0TargetInit, checktPoint0SmoothTime},
      {checkPoint1Time, checkPoint1Vector, InitCarmera1Vector, InitCarmera1Roation,
       checkPoint1TargetInit, checktPoint1SmoothTime},
      {checkPoint2Time, checkPoint2Vector, InitCarmera2Vector, InitCarmera2Roation,
       checkPoint2TargetInit, checktPoint2SmoothTime},
  };
  if (k >= 0 && k <= 2) {
    const CheckPoint& p = points[k];
    // A cue before 0 (a negative offset at the stage start) is a silent lead-in: the run's clock
    // reads the negative time and the music begins when it reaches 0.
    if (StartAudio) StartAudio->setTime(p.time + BaseSpanTime + offset);
    object().setPosition(p.position);
    InitCarmeraVector = p.cameraOffset;
    InitCarmeraRoation = p.cameraTurn;
    NowForward = p.firstHeading ? Block_Foward1 : Block_Foward2;
    Follow::smoothTime = p.smoothTime;
  }
  if (k >= 0 && k <= 2) {
    // The turns behind the checkpoint are not played.
    std::vector<TurnMarker*> markers;
    if (bc::World* scene = sceneOf(*this)) markers = findInScene<TurnMarker>(*scene);
    std::sort(markers.begin(), markers.end(),
              [](const TurnMarker* a, const TurnMarker* b) { return a->turn < b->turn; });
    const float from = points[k].time + BaseSpanTime;
    for (const TurnMarker* m : markers)
      if (m->time > from) turnTimes_.push_back(m->time + offset);
    turnErrors_.reserve(turnTimes_.size() + 8);
  }
  pendingTaps_.reserve(8);
  startRecord(offset);
  makeGhost();
  if (MainLineInit::instance) MainLineInit::instance->InitMainLine(k);
  if (GmaeAtribute::practiceCountIn) {
    GmaeAtribute::practiceCountIn = false;
    countingIn_ = true;
    startRoutine(CountIn());
  }
  object().setEuler(NowForward);
  if (CarmeraObject) {
    CarmeraObject->setPosition(object().position() + InitCarmeraVector);
    CarmeraObject->rotateLocal(InitCarmeraRoation);
  }
}

void MainLine::onUpdate() {
  if (over) return;
  if (start) drive(time().dt);
  const double stepEnd = time().runTime;
  drivenTo_ = stepEnd;
  if (start && !recordFinished_ && stepEnd >= nextPathSample_) samplePath(stepEnd);
  driveGhost();
  const bc::InputState* input = services().input;
  if (const bc::RunClock* clock = services().runClock; clock && clock->held()) {
    pendingTaps_.clear();  // a paused run takes no taps (they press the pause page)
    pendingRelease_ = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (input) recordInput(*input, stepEnd);
  if (input && input->tapped()) {
    const bc::RunClock* clock = services().runClock;
    if (input->tapTimes.empty() || !clock) {
      pendingTaps_.push_back(stepEnd);
    } else {
      for (const double t : input->tapTimes) pendingTaps_.push_back(clock->timeOf(t));
    }
  }
  if (input && input->pointerReleased) {
    // A release counts at its own time, as a tap does: in a frame that catches a stall up, the
    // step that reaches it judges it, after the physics has seen where the runner was by then.
    const bc::RunClock* clock = services().runClock;
    pendingRelease_ =
        clock && std::isfinite(input->releaseTime) ? clock->timeOf(input->releaseTime) : stepEnd;
  }
  if (!down || win) {
    pendingTaps_.clear();  // taps in the air steer nothing
    pendingRelease_ = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const bool released = pendingRelease_ <= stepEnd + 1e-9;  // false for NaN
  if (released) pendingRelease_ = std::numeric_limits<double>::quiet_NaN();
  // The taps this step reaches, oldest first (the sources stamp them in order).
  size_t due = 0;
  while (due < pendingTaps_.size() && pendingTaps_[due] <= stepEnd + 1e-9) ++due;
  const bool tap = due > 0;

  if (commonClick) {
    for (size_t i = 0; i < due && !over; ++i) {
      if (!start) {
        pendingTaps_.clear();  // the tap that starts the run turns nothing
        if (!GmaeAtribute::startButton || countingIn_) return;
        beginRun();
        return;
      }
      handleTap(pendingTaps_[i]);
    }
    pendingTaps_.erase(pendingTaps_.begin(), pendingTaps_.begin() + static_cast<long>(due));
    return;
  }

  // Hold mode: a slide section wants one press within 0.8 s, held to the section's end.
  for (size_t i = 0; i < due; ++i) turnAt(pendingTaps_[i]);
  pendingTaps_.erase(pendingTaps_.begin(), pendingTaps_.begin() + static_cast<long>(due));
  if (checkLongClick) {
    if (released || checkNumber != 1) {
      checkNumber = 0;
      doCollisionGameOver();
    }
  } else if (corFlg) {
    startRoutine(ListenLongClick());
    corFlg = false;
  } else {
    if (tap && checkNumber == 0) checkNumber = 1;
    if (released && checkNumber == 1) doCollisionGameOver();
  }
  if (++LongClickTimes % 8 == 0) startRoutine(StartClickEffect(object().position(), true));
}

void MainLine::beginRun() {
  start = true;
  controlFlg = true;
  if (StartAudio) {
    StartAudio->play();
    if (bc::RunClock* clock = services().runClock) clock->follow(StartAudio->voice());
  }
  if (ShowPageManager::instance) ShowPageManager::instance->stopHandTarget();
  if (MainBody) tweens().move(*MainBody, bodyMoveParam.to, bodyMoveParam.options);
}

bc::Routine MainLine::CountIn() {
  // One bar of the slowed music: four beats, each ticked and counted on the run's page.
  const double beat = (PauseManager::instance ? PauseManager::instance->beatSeconds : 0.5) * 100.0 /
                      std::max(GmaeAtribute::runSpeed, 1);
  for (int left = 4; left > 0; --left) {
    if (ShowPageManager::instance) ShowPageManager::instance->showPracticeCount(left);
    playSound(services(), sound::Tick);
    co_await bc::waitSeconds(beat);
  }
  countingIn_ = false;
  if (ShowPageManager::instance) ShowPageManager::instance->showStarCount();
  if (!start && !over) beginRun();
}

void MainLine::handleTap(double runTime) {
  if (!controlFlg) return;
  turnAt(runTime);
  startRoutine(StartClickEffect(object().position(), false));
}

void MainLine::onContactBegin(const bc::Contact& c) {
  if (c.tag == "Wall") doCollisionGameOver();
}

void MainLine::onContactStay(const bc::Contact&) {
  // Set again on every ongoing contact, so touching anything, not just floor, permits steering.
  down = true;
}

void MainLine::onContactEnd(const bc::Contact&) {
  // Driving from one floor piece onto the next ends one contact while the next one goes on:
  // the runner is off the ground only when nothing touches it any more.
  const auto* body = object().get<bc::Body>();
  if (!body || body->touching.empty()) down = false;
}

void MainLine::doCollisionGameOver() {
  // Only the run's end blocks a fail: past the end trigger a fall onto the Wall still fails (the
  // run pages keep one result per run, so a fail after a success shows nothing).
  if (over) return;
  over = true;
  noteRunEnd();
  clipCurrent = StartAudio ? static_cast<float>(StartAudio->time()) : 0.0f;
  int rate = 0;
  if (clipLength > 0) {
    const double share = static_cast<double>(clipCurrent) * 100.0 / clipLength;
    rate = static_cast<int>(std::clamp(share, 0.0, 99.0));
  }
  finishRun(false, rate);
  if (ShowPageManager::instance)
    ShowPageManager::instance->showFailPage(ShowPageManager::instance->lifeFlg, rate);
  if (StartAudio) StartAudio->stop();
}

void MainLine::noteRunEnd() {
  if (musicAtEnd_) return;
  musicAtEnd_ = StartAudio ? StartAudio->time() : 0.0;
  // The run time the runner's position belongs to: a contact in this frame's physics step saw
  // it before this frame's drive. (Past the music's end the run clock runs on the frame clock.)
  runAtEnd_ = drivenTo_;
  drive(0);  // adopt what else moved the runner
  endPosition_ = exact_;
  endForward_ = glm::dvec3(object().forward());
  endSpeed_ = start ? MainLineSpeed : 0.0;
}

std::array<double, 3> MainLine::positionAtMusic(double t) const {
  glm::dvec3 at = musicAtEnd_ ? endPosition_ : glm::dvec3(object().position());
  if (musicAtEnd_) at -= endForward_ * endSpeed_ * (runAtEnd_ - t);
  return {at.x, at.y, at.z};
}

void MainLine::startRecord(float offset) {
  record_ = {};
  recordFinished_ = false;
  const bc::Services& s = services();
  record_.stage = s.scenes ? s.scenes->activeName() : std::string();
  record_.version = beatcar::version();
  // The loader took the digest as it read the scene; a scene built otherwise (tests) is read here.
  if (const auto digest = s.scenes ? s.scenes->activeDigest() : std::nullopt)
    record_.stageHash = replay::fingerprintOf(*digest);
  else if (s.scenes)
    if (const auto file = s.scenes->fileFor(record_.stage)) {
      std::ifstream in(*file, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      record_.stageHash = replay::fingerprint(bytes.str());
    }
  record_.mode = GmaeAtribute::isNormal ? "normal" : "special";
  record_.checkpoint = GmaeAtribute::currentStageCheckPoint;
  record_.speed = GmaeAtribute::runSpeed;
  record_.offsetMs = static_cast<int>(std::lround(offset * 1000.0f));
  record_.car = s.prefs->getInt(prefkey::CurrentCarNo, 0);
  // Sized for the whole song, so a run's frames add to the record without reallocating it.
  const double seconds = StartAudio ? StartAudio->clipLength() : 0.0;
  record_.path.reserve(static_cast<std::size_t>(std::max(seconds, 0.0) / kPathSampleSeconds) +
                       turnTimes_.size() + 64);
  record_.turns.reserve(turnTimes_.size() + 8);
  record_.events.reserve(std::max<std::size_t>(256, 2 * turnTimes_.size() + 64));
}

void MainLine::samplePath(double runTime) {
  // On the track's time (the offset taken off), so a ghost recorded with another offset drives
  // the same line at the same beats.
  const glm::dvec3 at = exact_;
  record_.path.push_back({runTime - offset_, at.x, at.y, at.z});
  nextPathSample_ = runTime + kPathSampleSeconds;
}

void MainLine::makeGhost() {
  if (!runCounts() || !services().config || !ghostCarOn(services().prefs) || !CarObjTemp) return;
  auto best = replay::storedBest(services().config->dataDir, record_.stage, record_.mode,
                                 record_.version, record_.stageHash);
  if (!best || best->path.empty()) return;
  ghostRun_ = std::move(*best);
  const bc::Object* car = GmaeAtribute::currentCarObj.get();
  if (!car) car = defaultCarObj.root;
  if (!car) return;
  ghost_ = &instantiate(*car);
  ghost_->setName("Ghost");
  if (bc::Object* lights = ghost_->child(0)) lights->setActive(false);
  // Translucent and pale: it shows where the best run was, and it hides nothing.
  std::vector<bc::Object*> open{ghost_};
  while (!open.empty()) {
    bc::Object* o = open.back();
    open.pop_back();
    if (auto* mesh = o->get<bc::MeshRenderer>()) {
      mesh->material.transparent = true;
      mesh->material.color =
          glm::mix(mesh->material.color, bc::Color(0.75f, 0.9f, 1.0f, 1.0f), 0.5f);
      mesh->material.color.a = 0.45f;
      mesh->castShadows = false;
    }
    for (const auto& child : o->children()) open.push_back(child.get());
  }
  driveGhost();
}

void MainLine::driveGhost() {
  if (!ghost_) return;
  const double t = (start ? drivenTo_ : (StartAudio ? StartAudio->time() : 0.0)) - offset_;
  const auto at = replay::pathAt(ghostRun_.path, t);
  if (!at) return;
  ghost_->setPosition(bc::Vec3(glm::dvec3(at->position[0], at->position[1], at->position[2])));
  ghost_->setEuler(bc::Vec3(0, static_cast<float>(at->yaw), 0));
}

std::string MainLine::compareWithGhost(const std::vector<float>& checkpointTimes) const {
  // Mean absolute timing error over the turns both runs played up to a point: a smaller one is
  // ahead. The ghost's turns are matched by their track time.
  auto meanUpTo = [](const std::vector<std::array<double, 2>>& turns, double from, double to) {
    double sum = 0;
    int n = 0;
    for (const auto& t : turns)
      if (t[0] > from && t[0] <= to) {
        sum += std::abs(t[1]);
        ++n;
      }
    return n ? sum / n : 0.0;
  };
  const double from = record_.turns.empty() ? 0.0 : record_.turns.front()[0] - 1e-3;
  auto line = [&](const std::string& where, double to) {
    const double delta = meanUpTo(ghostRun_.turns, from, to) - meanUpTo(record_.turns, from, to);
    const long ms = std::lround(std::abs(delta));
    return where + (delta >= 0 ? " 比最佳领先 " : " 比最佳落后 ") + std::to_string(ms) + " 毫秒";
  };
  std::string note;
  for (size_t k = 0; k < checkpointTimes.size(); ++k) {
    const double at = checkpointTimes[k];
    if (at <= from || checkpointTimes[k] <= 0) continue;  // behind the start or no such point
    note += line("检查点" + std::to_string(k + 1), at) + "\n";
  }
  note += line("终点", 1e9);
  return note;
}

void MainLine::recordInput(const bc::InputState& input, double stepEnd) {
  // Only what the player did on the music counts; the tap that starts the run is no event.
  const bc::RunClock* clock = services().runClock;
  if (!start || over || recordFinished_ || !clock || !clock->followsMusic()) return;
  if (input.tapped()) {
    const auto kind = input.pointerPressed && !input.spacePressed ? replay::EventKind::Press
                                                                  : replay::EventKind::Tap;
    if (input.tapTimes.empty())
      record_.events.push_back({stepEnd, kind});
    else
      for (const double t : input.tapTimes) record_.events.push_back({clock->timeOf(t), kind});
  }
  if (input.pointerReleased)
    record_.events.push_back(
        {std::isnan(input.releaseTime) ? stepEnd : clock->timeOf(input.releaseTime),
         replay::EventKind::Release});
}

void MainLine::finishRun(bool success, int rate) {
  if (recordFinished_) return;
  recordFinished_ = true;
  noteRunEnd();
  record_.end.result = success ? "success" : "fail";
  record_.end.rate = success ? 100 : std::clamp(rate, 0, 99);
  record_.end.stars = success ? GmaeAtribute::stars : 0;
  double sum = 0;
  for (const float e : turnErrors_) sum += std::abs(static_cast<double>(e));
  record_.end.meanAbsErrorMs = turnErrors_.empty() ? 0.0 : sum * 1000.0 / turnErrors_.size();
  record_.end.time = runAtEnd_;
  record_.end.position = positionAtMusic(runAtEnd_);
  samplePath(runAtEnd_);
  std::stable_sort(record_.path.begin(), record_.path.end(),
                   [](const auto& a, const auto& b) { return a[0] < b[0]; });
  if (success && ghost_)
    ghostNote_ = compareWithGhost({checkPoint1Time + BaseSpanTime, checkPoint2Time + BaseSpanTime});
  // Events stamped after the end (a tap in the frame that ended the run) play no part.
  while (!record_.events.empty() && record_.events.back().time > runAtEnd_)
    record_.events.pop_back();
  if (!start || !runCounts() || !services().config) return;
  replay::keepRun(services().config->dataDir, record_, services().log);
}

double MainLine::musicPosition() const {
  if (musicAtEnd_) return *musicAtEnd_;
  return StartAudio ? StartAudio->time() : 0.0;
}

void MainLine::gameoverAni() {
  doCollisionGameOver();
}

// Despite its name this records a win: steering stops and doCollisionGameOver() returns early from
// then on.
void MainLine::GameOver() {
  win = true;
}

// Only lifts the win lock; movement waits for the start flag, which a tap sets in onUpdate().
void MainLine::GameStart() {
  win = false;
}

void MainLine::GameContinue() {
  GmaeAtribute::isShowStart = false;
  GmaeAtribute::stars = 0;
  services().scenes->reload();
  if (instance) instance->win = false;
}

void MainLine::watchReplay() {
  if (!recordFinished_ || !start) return;
  watchedRun = record_;
  GmaeAtribute::runKind = RunKind::Replay;
  GmaeAtribute::replayOffsetMs = record_.offsetMs;
  GmaeAtribute::runSpeed = record_.speed;
  GmaeAtribute::currentStageCheckPoint = record_.checkpoint;
  GmaeAtribute::isShowStart = false;
  GmaeAtribute::stars = 0;
  services().scenes->reload();
}

void MainLine::restart() {
  // "再玩一次" after watching a replay plays the stage for real.
  if (GmaeAtribute::runKind == RunKind::Replay) {
    GmaeAtribute::runKind = RunKind::Normal;
    GmaeAtribute::runSpeed = 100;
  }
  // Keeping the count would count every star after the checkpoint twice.
  GmaeAtribute::stars = 0;
  if (services().scenes) services().scenes->reload();
  GameStart();
}

// Values other than 0 and 1 are ignored.
void MainLine::UpdateMainCarAni(int status) {
  if (status == 1)
    resumeCarAni();
  else if (status == 0)
    pauseCarAni();
}

// Holds the body's tweens only; the runner's forward motion is not a tween and continues.
void MainLine::pauseCarAni() {
  if (MainBody) tweens().pause(*MainBody);
}

void MainLine::resumeCarAni() {
  if (MainBody) tweens().resume(*MainBody);
}

void MainLine::getCurrentTimesHandler() {
  if (!ShowPageManager::instance || !ShowPageManager::instance->testText) return;
  char buf[32];
  const float now = StartAudio ? static_cast<float>(StartAudio->time()) : 0.0f;
  // to_chars writes no terminator, so the returned end pointer bounds the text; the shortest form
  // of a float fits easily in 32 characters.
  const auto end = std::to_chars(buf, buf + sizeof buf, now).ptr;
  ShowPageManager::instance->testText->text.assign(buf, end);
}

void MainLine::LightObjSwitch(bool isLight) {
  if (lightImage) lightImage->sprite = isLight ? lightSprite1 : lightSprite0;
  if (lightObj) lightObj->setActive(isLight);
}

// Toggles between two headings; a current heading that matches neither leads to the first.
bc::Vec3 MainLine::nextNowForward() const {
  return sameHeading(NowForward, Block_Foward1) ? Block_Foward2 : Block_Foward1;
}

// Either an absolute heading from the pair or a relative step: at 90 degrees about y, a
// ChangeVector of 90 gives 180.
bc::Vec3 MainLine::headingAfterTurn() const {
  return KeepFoward ? nextNowForward() : object().euler() + ChangeVector;
}

void MainLine::turn() {
  // The tick lands on the music sample the tap belongs to, not on whatever the device plays next.
  if (bc::SoundEffects* fx = services().effects; fx && StartAudio)
    fx->playAt(sound::Tick, StartAudio->voice(), StartAudio->time());
  else
    playSound(services(), sound::Tick);
  const bc::Vec3 heading = headingAfterTurn();
  NowForward = nextNowForward();
  object().setEuler(heading);
}

void MainLine::turnAt(double runTime) {
  // How long before the end of this step the tap came; the runner covered that on the old heading.
  const double back = std::clamp(time().runTime - runTime, 0.0, time().dt);
  if (!start) return turn();
  drive(-back);
  turn();
  if (!recordFinished_) samplePath(runTime);  // the corner itself
  drive(back);
  recordTurnError(runTime);
}

void MainLine::drive(double seconds) {
  // Whatever else moved the runner (gravity, a checkpoint) counts, axis by axis.
  const bc::Vec3 now = object().position();
  for (int i = 0; i < 3; ++i)
    if (static_cast<float>(exact_[i]) != now[i]) exact_[i] = now[i];
  const glm::dvec3 forward(object().forward());
  double distance = static_cast<double>(MainLineSpeed) * seconds;
  if (speedChangeIn_ >= 0 && seconds > 0 && distance >= speedChangeIn_) {
    // Up to the change at the old speed, the rest of the time at the new one.
    const double rest = seconds - speedChangeIn_ / MainLineSpeed;
    distance = speedChangeIn_ + static_cast<double>(nextSpeed_) * rest;
    MainLineSpeed = nextSpeed_;
    speedChangeIn_ = -1;
  } else if (speedChangeIn_ >= 0 && seconds > 0) {
    speedChangeIn_ -= distance;
  }
  exact_ += forward * distance;
  object().setPosition(bc::Vec3(exact_));
}

void MainLine::changeSpeedAt(float speed, bc::Vec3 point) {
  if (!(MainLineSpeed > 0) || !start) {
    MainLineSpeed = speed;
    return;
  }
  const bc::Vec3 d = point - object().position();
  const double ahead = glm::dot(glm::dvec3(d.x, 0, d.z), glm::dvec3(object().forward()));
  if (ahead > 0) {
    nextSpeed_ = speed;
    speedChangeIn_ = ahead;
    return;
  }
  // Passed it by `-ahead` at the old speed; since then the new one holds.
  const double since = -ahead / MainLineSpeed;
  MainLineSpeed = speed;
  speedChangeIn_ = -1;
  drive(0);  // adopt moves made since the last step
  exact_ += glm::dvec3(object().forward()) * (ahead + static_cast<double>(speed) * since);
  object().setPosition(bc::Vec3(exact_));
}

void MainLine::recordTurnError(double runTime) {
  const bc::RunClock* clock = services().runClock;
  if (!clock || !clock->followsMusic() || nextTurn_ >= turnTimes_.size()) return;
  // The tap belongs to the nearest turn not yet played.
  auto gap = [&](size_t i) { return std::abs(static_cast<double>(turnTimes_[i]) - runTime); };
  while (nextTurn_ + 1 < turnTimes_.size() && gap(nextTurn_ + 1) < gap(nextTurn_)) ++nextTurn_;
  turnErrors_.push_back(static_cast<float>(runTime - turnTimes_[nextTurn_]));
  record_.turns.push_back({static_cast<double>(turnTimes_[nextTurn_]) - offset_,
                           (runTime - turnTimes_[nextTurn_]) * 1000.0});
  ++nextTurn_;
}

bc::Routine MainLine::StartClickEffect(bc::Vec3 position, bool longClick) {
  (void)longClick;
  // The "减少动态效果" setting leaves out the tap's burst.
  if (ClickEffect && !reduceMotion_) instantiate(*ClickEffect.root).setPosition(position);
  co_await bc::nextFrame();
}

bc::Routine MainLine::ListenLongClick() {
  // A ticket for this call: if another starts during the wait, clickTime moves on and the older
  // one does nothing. With calls at 0 s and 0.5 s, only the second acts, at 1.3 s.
  const int mine = ++clickTime;
  co_await bc::waitSeconds(0.8);
  if (clickTime == mine) checkLongClick = true;
}
