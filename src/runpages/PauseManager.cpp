/*
 * Moves a run between three states held in paused_ and countInFrom_: running, paused on the page,
 * and counting in, where paused_ stays true and countInFrom_ is 0 or more. onUpdate turns input
 * into Pause or Resume and, once the count is over, calls finishResume, which starts the music and
 * the clock again. The hold sits on the shared run clock, not in this object, so each way out of a
 * pause has to release it.
 */
#include "runpages/PauseManager.h"

#include <cmath>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/run_clock.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"  // scene_manager.h needs World complete
#include "runpages/RunnerLink.h"

namespace {

constexpr int kCountIn = 3;  // beats

const char* reasonLine(PauseManager::Reason why) {
  switch (why) {
    case PauseManager::Reason::FocusLost:
      return "窗口失去焦点，已暂停";
    case PauseManager::Reason::AudioLost:
      return "音频设备已断开，已暂停";
    case PauseManager::Reason::Asked:
      break;
  }
  return "已暂停";
}

}  // namespace

void PauseManager::describe(bc::Fields<PauseManager>& f) {
  f("pausePage", &PauseManager::pausePage)("buttons", &PauseManager::buttons)(
      "reasonText", &PauseManager::reasonText)("countText", &PauseManager::countText)(
      "beatSeconds", &PauseManager::beatSeconds);
  f.method("Resume", &PauseManager::Resume);
  f.method("Restart", &PauseManager::Restart);
  f.method("GoHome", &PauseManager::GoHome);
}

PauseManager::~PauseManager() {
  // Another manager may have taken the slot since, so only this one's own entry is cleared.
  if (instance == this) instance = nullptr;
  hold(false);
}

void PauseManager::onCreate() {
  instance = this;
  if (pausePage) pausePage->setActive(false);
}

void PauseManager::hold(bool on) {
  if (bc::RunClock* clock = services().runClock) clock->hold(on);
}

void PauseManager::Pause(Reason why) {
  RunnerLink* run = runnerOf(*this);
  if (!run || !run->running()) return;
  if (reasonText) reasonText->text = reasonLine(why);
  if (paused_) {
    // Paused again while counting in: back to the page.
    countInFrom_ = -1;
    if (buttons) buttons->setActive(true);
    if (countText) countText->text.clear();
    return;
  }
  paused_ = true;
  countInFrom_ = -1;
  // The music stops at the run's own time, so both go on from the same moment.
  if (bc::AudioSource* music = run->music()) {
    // Read before the music is paused. Without a run clock the music keeps its own position.
    const double at = services().runClock ? services().runClock->time() : music->time();
    music->pause();
    music->setTime(at);
  }
  hold(true);
  if (pausePage) pausePage->setActive(true);
  if (buttons) buttons->setActive(true);
  if (countText) countText->text.clear();
  if (services().log) services().log->info(std::string("run paused: ") + reasonLine(why));
}

void PauseManager::Resume() {
  // A second press during the count must not start it over.
  if (!paused_ || countingIn()) return;
  countInFrom_ = time().sinceStart;
  if (buttons) buttons->setActive(false);
  if (countText) countText->text = std::to_string(kCountIn);
}

void PauseManager::finishResume() {
  countInFrom_ = -1;
  paused_ = false;
  if (pausePage) pausePage->setActive(false);
  RunnerLink* run = runnerOf(*this);
  bc::AudioSource* music = run ? run->music() : nullptr;
  // The music plays before voice() is read, so the clock follows the voice of this playback.
  if (music) music->play();
  hold(false);
  if (music)
    if (bc::RunClock* clock = services().runClock) clock->follow(music->voice());
}

void PauseManager::Restart() {
  hold(false);
  paused_ = false;
  if (RunnerLink* run = runnerOf(*this)) run->restart();
}

void PauseManager::GoHome() {
  hold(false);
  paused_ = false;
  if (services().scenes) services().scenes->load("MainPage");
}

void PauseManager::onUpdate() {
  const bc::InputState* input = services().input;
  if (countingIn()) {
    // The 0.05 s minimum keeps a zero beatSeconds out of the division. At 0.5 s a beat, 0.6 s
    // gives 1.2 beats and shows 3 - 1 = 2; at 1.5 s the run resumes.
    const double beats = (time().sinceStart - countInFrom_) / std::max(beatSeconds, 0.05f);
    if (beats >= kCountIn) {
      finishResume();
      return;
    }
    if (countText) countText->text = std::to_string(kCountIn - static_cast<int>(std::floor(beats)));
  }
  if (!input) return;
  // Also checked during a count-in, where Pause drops the count and shows the page's buttons
  // again.
  if (input->audioLost) return Pause(Reason::AudioLost);
  if (input->focusLost) return Pause(Reason::FocusLost);
  if (input->escapePressed) {
    if (paused_ && !countingIn())
      Resume();
    else
      Pause(Reason::Asked);
  }
}
