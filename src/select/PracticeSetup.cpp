/*
 * Holds the player's checkpoint and speed for a practice run and starts the run with them. The
 * button methods funnel into chooseCheckpoint and chooseSpeed, which store the value and repaint.
 * Start takes the stage from choice_ when openFor has set one, otherwise from the open carousel.
 * Checkpoint and speed outlive Close, so reopening the page shows the last picks.
 */
#include "select/PracticeSetup.h"

#include <string>

#include "platform/audio/time_stretch.h"
#include "platform/log/log.h"
#include "select/ScrollRectHelper.h"
#include "select/StageStart.h"

namespace {

constexpr bc::Vec4 kChosen{1.0f, 0.62f, 0.16f, 1.0f};
constexpr bc::Vec4 kOther{0.28f, 0.30f, 0.40f, 1.0f};

void tint(bc::UiImage* image, bool chosen) {
  if (image) image->color = chosen ? kChosen : kOther;
}

}  // namespace

void PracticeSetup::describe(bc::Fields<PracticeSetup>& f) {
  using P = PracticeSetup;
  f("page", &P::page)("checkpoint0", &P::checkpoint0)("checkpoint1", &P::checkpoint1)(
      "checkpoint2", &P::checkpoint2)("speed50", &P::speed50)("speed75", &P::speed75)("speed100",
                                                                                      &P::speed100);
  f.method("Open", &P::Open);
  f.method("Close", &P::Close);
  f.method("Checkpoint0", &P::Checkpoint0);
  f.method("Checkpoint1", &P::Checkpoint1);
  f.method("Checkpoint2", &P::Checkpoint2);
  f.method("Speed50", &P::Speed50);
  f.method("Speed75", &P::Speed75);
  f.method("Speed100", &P::Speed100);
  f.method("Start", &P::Start);
}

void PracticeSetup::onCreate() {
  if (page) page->setActive(false);
  paint();
}

void PracticeSetup::Open() {
  choice_.reset();
  if (page) page->setActive(true);
  paint();
}

void PracticeSetup::openFor(StageChoice choice) {
  // Open clears choice_, so the stage is stored after it; the other way round Start would fall
  // back to the carousel's card.
  Open();
  choice_ = std::move(choice);
}

void PracticeSetup::Close() {
  if (page) page->setActive(false);
}

void PracticeSetup::chooseCheckpoint(int k) {
  checkpoint_ = k;
  paint();
}

// A request for 100 skips the library check. With the library missing, 75 is stored as 100 and the
// 100 button lights up.
void PracticeSetup::chooseSpeed(int percent) {
  // A slower run needs the time stretch; without its library the run stays at full speed.
  if (std::string why; percent < 100 && !bc::TimeStretch::available(why)) {
    if (auto* log = services().log) log->error("practice: slower speeds are unavailable: " + why);
    percent = 100;
  }
  speed_ = percent;
  paint();
}

void PracticeSetup::paint() {
  tint(checkpoint0, checkpoint_ == 0);
  tint(checkpoint1, checkpoint_ == 1);
  tint(checkpoint2, checkpoint_ == 2);
  tint(speed50, speed_ == 50);
  tint(speed75, speed_ == 75);
  tint(speed100, speed_ == 100);
}

void PracticeSetup::Start() {
  const ScrollRectHelper* carousel = ScrollRectHelper::instance;
  // Without a stored choice the carousel must exist, so the dereference below cannot meet null.
  if (!choice_ && !carousel) return;
  Close();
  startPracticeStage(choice_ ? *choice_ : carousel->currentChoice(), speed_, checkpoint_,
                     services());
}
