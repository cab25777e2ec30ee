/*
 * Measures how early or late a player taps against a click track and offers the result for saving.
 * A start method builds and plays the track and puts the run clock on it; onUpdate then collects
 * taps and drives the flash until enough taps are in or the track ends. finish turns the errors
 * into an offset, text and a plot, and Use stores that offset. Starting, finishing and leaving all
 * go through stopTrack, so one measurement at most holds a voice.
 */
#include "daily/CalibrationPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/SavedData.h"
#include "daily/MineManager.h"
#include "platform/audio/run_clock.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace {

constexpr double kClickSeconds = 0.035;
constexpr double kFlashSeconds = 0.1;
const bc::Color kKeptDot{0.24f, 0.94f, 1.0f, 1.0f};
const bc::Color kDroppedDot{1.0f, 0.35f, 0.35f, 0.6f};

// Only positive values need a sign added: 23 becomes "+23", while -23 and 0 stay as to_string
// writes them.
std::string signedMillis(int ms) {
  return (ms > 0 ? "+" : "") + std::to_string(ms);
}

}  // namespace

// With 110 beats a minute, one second of lead-in and 32 clicks, a beat lasts about 0.545 s and the
// track about 18.95 s, including half a second of tail.
std::shared_ptr<const bc::AudioClip> makeClickTrack(double bpm, double leadIn, int clicks) {
  constexpr int rate = bc::AudioClip::kSampleRate;
  const double period = 60.0 / bpm;
  const auto total = static_cast<size_t>((leadIn + clicks * period + 0.5) * rate);
  std::vector<float> samples(total, 0.0f);
  const auto clickFrames = static_cast<size_t>(kClickSeconds * rate);
  for (int k = 0; k < clicks; ++k) {
    // The first beat of every bar is higher, so the player hears where the count is.
    const double pitch = k % 4 == 0 ? 2000.0 : 1500.0;
    // Each start is computed from the beat number, so rounding to whole samples does not add up
    // along the track.
    const auto first = static_cast<size_t>(std::llround((leadIn + k * period) * rate));
    for (size_t i = 0; i < clickFrames && first + i < total; ++i) {
      const double t = static_cast<double>(i) / rate;
      // A cosine starts at full level, so the click's onset is its first sample.
      samples[first + i] =
          static_cast<float>(0.8 * std::exp(-t / 0.008) * std::cos(2 * M_PI * pitch * t));
    }
  }
  return bc::AudioClip::fromSamples(std::move(samples), 1, rate, "click track");
}

void CalibrationPage::describe(bc::Fields<CalibrationPage>& f) {
  f("Page", &CalibrationPage::Page)("TapPad", &CalibrationPage::TapPad)(
      "Flash", &CalibrationPage::Flash)("HintText", &CalibrationPage::HintText)(
      "ResultText", &CalibrationPage::ResultText)("DetailText", &CalibrationPage::DetailText)(
      "Plot", &CalibrationPage::Plot)("Dot", &CalibrationPage::Dot)("UseButton",
                                                                    &CalibrationPage::UseButton);
  f.method("Show", &CalibrationPage::Show);
  f.method("Close", &CalibrationPage::Close);
  f.method("StartSound", &CalibrationPage::StartSound);
  f.method("StartPicture", &CalibrationPage::StartPicture);
  f.method("Use", &CalibrationPage::Use);
}

CalibrationPage::~CalibrationPage() {
  stopTrack();
}

// Opens the page in its idle state: a result left from an earlier visit is cleared along with its
// dots, and the use button stays hidden until a new measurement succeeds.
void CalibrationPage::Show() {
  stopTrack();
  errors_.clear();
  resultMillis_.reset();
  showPlot(nullptr);
  if (HintText) HintText->text = "选择方式后，跟着节拍点击下方区域";
  if (ResultText) ResultText->text.clear();
  if (DetailText) DetailText->text.clear();
  if (UseButton) UseButton->setActive(false);
  if (Flash) Flash->setActive(false);
  if (Page) Page->setActive(true);
}

void CalibrationPage::Close() {
  stopTrack();
  if (Page) Page->setActive(false);
}

void CalibrationPage::StartSound() {
  start(false);
}

void CalibrationPage::StartPicture() {
  start(true);
}

void CalibrationPage::start(bool picture) {
  bc::Mixer* mixer = services().mixer;
  // Ends a running measurement first, so pressing the other mode's button midway replaces the old
  // voice instead of adding a second.
  stopTrack();
  errors_.clear();
  errors_.reserve(kClicks * 2);
  resultMillis_.reset();
  showPlot(nullptr);
  if (ResultText) ResultText->text.clear();
  if (DetailText) DetailText->text.clear();
  if (UseButton) UseButton->setActive(false);
  if (!mixer || !services().runClock) {
    if (HintText) HintText->text = "没有音频设备，无法校准";
    return;
  }
  // Tempo, lead-in and length are constants, so the track is made once and both modes share it.
  if (!track_) track_ = makeClickTrack(kBpm, kLeadIn, kClicks);
  voice_ = mixer->createVoice();
  mixer->setClip(voice_, track_);
  // Picture mode keeps the track's clock and silences it: only the flash tells the beat.
  mixer->setVolume(voice_, picture ? 0.0f : 1.0f);
  mixer->play(voice_);
  // Taps are timed on the track as a run times them on its music.
  services().runClock->follow(voice_);
  measuring_ = true;
  picture_ = picture;
  if (HintText) HintText->text = picture ? "看到闪光时点击" : "听到咔哒声时点击";
  if (services().log)
    services().log->info(std::string("calibration started: ") + (picture ? "picture" : "sound"));
}

// May be called at any time, also with nothing playing: without a voice it only clears the flag
// and the flash. The clock lets go of the voice before the voice is destroyed. The errors and the
// mode are left alone because finish still reads them afterwards.
void CalibrationPage::stopTrack() {
  measuring_ = false;
  if (Flash) Flash->setActive(false);
  if (voice_ == bc::Mixer::kNoVoice) return;
  if (bc::RunClock* clock = services().runClock) clock->release();
  if (bc::Mixer* mixer = services().mixer) mixer->destroyVoice(voice_);
  voice_ = bc::Mixer::kNoVoice;
}

void CalibrationPage::onUpdate() {
  if (!measuring_) return;
  const bc::RunClock* clock = services().runClock;
  const bc::InputState* input = services().input;
  const bc::Mixer* mixer = services().mixer;
  if (!clock || !mixer) return;
  // Losing focus or sound abandons the measurement without a result; the next start clears the
  // taps collected so far.
  if (input && (input->focusLost || input->audioLost)) {
    stopTrack();
    if (HintText) HintText->text = "校准已中断，请重新开始";
    return;
  }
  if (input && input->tapped()) {
    const auto* pad = TapPad ? TapPad->get<bc::RectTransform>() : nullptr;
    // Space counts wherever the pointer is, and without a pad rectangle a tap anywhere counts.
    if (input->spacePressed || !pad || pad->contains(input->pointer)) {
      // Without event times the tap is placed at the clock's current time. Otherwise each event is
      // converted on its own, so several taps within one frame keep their separate times.
      if (input->tapTimes.empty())
        takeTap(clock->time());
      else
        for (const double t : input->tapTimes) takeTap(clock->timeOf(t));
    }
  }
  const double now = clock->time();
  if (Flash) {
    // The flash spans the beat's own frame: from half a 60 Hz frame before it.
    const double since = beatError(now, kLeadIn, period());
    // beatError extends the beat grid backwards into the lead-in, where this condition keeps the
    // flash dark. For the first beat at 1.0 s the flash runs from about 0.9915 s to 1.1 s.
    const bool started = now >= kLeadIn - 0.01;
    Flash->setActive(picture_ && started && since > -0.0085 && since < kFlashSeconds);
  }
  if (HintText && measuring_)
    HintText->text = std::string(picture_ ? "看到闪光时点击" : "听到咔哒声时点击") + "（" +
                     std::to_string(errors_.size()) + " / " + std::to_string(kTargetTaps) + "）";
  // Tested after the taps are taken, so those arriving in the track's last frame still count.
  if (static_cast<int>(errors_.size()) >= kTargetTaps || !mixer->isPlaying(voice_)) finish();
}

void CalibrationPage::takeTap(double musicTime) {
  // A tap before the first click is the player getting ready, not an answer to a click.
  if (musicTime < kLeadIn - period() / 2) return;
  // One frame can deliver several taps, so the target may be reached before the last of them.
  if (static_cast<int>(errors_.size()) >= kTargetTaps) return;
  errors_.push_back(beatError(musicTime, kLeadIn, period()));
}

void CalibrationPage::finish() {
  // Stopping first clears measuring_, so onUpdate does not come back here for the same taps.
  stopTrack();
  const auto result = calibrate(errors_);
  // The plot is drawn from errors_ as well as the result, so both must come from the same
  // measurement.
  showPlot(result ? &*result : nullptr);
  if (!result) {
    if (HintText)
      HintText->text = "点击次数不足 " + std::to_string(kMinCalibrationTaps) + " 次，请重试";
    return;
  }
  // Rounded to the nearest millisecond: 0.0234 s gives 23.
  const int ms = static_cast<int>(std::lround(result->offset * 1000));
  resultMillis_ = ms;
  if (HintText) HintText->text = picture_ ? "画面校准完成" : "声音校准完成";
  if (ResultText) ResultText->text = signedMillis(ms) + " 毫秒";
  if (DetailText)
    DetailText->text = "点击 " + std::to_string(errors_.size()) + " 次，去掉离群 " +
                       std::to_string(result->dropped) + " 次，取中位数";
  if (UseButton) UseButton->setActive(true);
  if (services().log)
    services().log->info("calibration: " + std::to_string(errors_.size()) + " taps, " +
                         std::to_string(result->dropped) + " dropped, offset " +
                         std::to_string(ms) + " ms");
}

// Dots are kept and reused between measurements. All are hidden first, so a shorter series leaves
// none of the longer one behind, and new ones are made only when there are too few. Passing null
// just clears the plot.
void CalibrationPage::showPlot(const CalibrationResult* result) {
  for (bc::Object* d : dots_) d->setActive(false);
  if (!result || !Plot || !Dot) return;
  const auto* area = Plot->get<bc::RectTransform>();
  if (!area) return;
  const bc::Vec2 size = area->size();
  const size_t n = errors_.size();
  while (dots_.size() < n) dots_.push_back(&instantiate(*Dot.root, Plot));
  for (size_t i = 0; i < n; ++i) {
    bc::Object& dot = *dots_[i];
    // An error of 0.075 s is half the range and sits 20% of the area's height above the middle;
    // errors past the range stay at the 40% edge.
    const double share = std::clamp(errors_[i] / kPlotRange, -1.0, 1.0);
    // Spreads the taps in order over 94% of the width: the first of 24 lies at -0.47, the last at
    // +0.47. A single tap would divide by zero and is centred instead.
    const float x =
        n > 1 ? (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f) * 0.94f : 0.0f;
    dot.setActive(true);
    dot.setLocalPosition({x * size.x, static_cast<float>(share) * size.y * 0.4f, 0});
    if (auto* image = dot.get<bc::UiImage>())
      image->color = i < result->kept.size() && result->kept[i] ? kKeptDot : kDroppedDot;
  }
}

void CalibrationPage::Use() {
  // Absent until a measurement has finished with an offset, so a press before that stores nothing.
  if (!resultMillis_) return;
  services().prefs->setInt(prefkey::GameTimeSpan, *resultMillis_);
  // The settings component sits on this same object; it is told after the new value is written.
  if (auto* settings = object().get<MineManager>()) settings->showStored();
  if (services().log)
    services().log->info("calibration stored: " + std::to_string(*resultMillis_) + " ms");
  // Back on the settings page, which shows the value the ±100 buttons now step from.
  Close();
}
