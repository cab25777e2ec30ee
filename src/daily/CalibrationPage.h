// The settings page's "节拍校准" page: measures the offset a player's taps ask for.
//
// Sound mode plays a synthesised click track (kBpm, the first click kLeadIn seconds in); picture
// mode plays the same track silent and flashes a square on every beat. The player taps the pad
// (or presses Space) along; each tap is timed on the music clock as a run times it (RunClock
// follows the track, so a tap counts at its own event time) and its error is taken against the
// nearest click. After kTargetTaps taps, or when the track ends, the page shows the offset
// (Calibration.h: median after dropping outliers) as a number and one dot per tap on a plot
// (dropped taps in red). "使用此值" stores it in GameTimeSpan in whole milliseconds and goes back
// to the settings page, whose ±100 buttons then step from that value. Leaving the page stops the
// track.
#pragma once

#include <memory>
#include <vector>

#include "daily/Calibration.h"
#include "platform/audio/mixer.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class CalibrationPage : public bc::Behaviour {
 public:
  static constexpr double kBpm = 110;
  static constexpr double kLeadIn = 1.0;  // seconds of silence before the first click
  static constexpr int kClicks = 32;      // the track's length in beats
  static constexpr int kTargetTaps = 24;
  static constexpr double kPlotRange = 0.15;  // seconds of error at the plot's top and bottom

  bc::Object* Page = nullptr;
  bc::Object* TapPad = nullptr;     // taps count inside its rectangle
  bc::Object* Flash = nullptr;      // picture mode: shown on the beat
  bc::Text* HintText = nullptr;     // what to do / how far
  bc::Text* ResultText = nullptr;   // the offset
  bc::Text* DetailText = nullptr;   // what the offset is made of
  bc::Object* Plot = nullptr;       // with a RectTransform: the dots' area, 0 at its middle
  bc::Template Dot;                 // one per tap
  bc::Object* UseButton = nullptr;  // shown once there is an offset to use

  static void describe(bc::Fields<CalibrationPage>& f);
  ~CalibrationPage() override;

  void onUpdate() override;

  void Show();
  void Close();
  void StartSound();
  void StartPicture();
  void Use();

  bool measuring() const { return measuring_; }
  // The last measurement's offset in whole milliseconds; absent before one finished well.
  const std::optional<int>& resultMillis() const { return resultMillis_; }

 private:
  void start(bool picture);
  void stopTrack();
  void finish();
  void takeTap(double musicTime);
  void showPlot(const CalibrationResult* result);
  double period() const { return 60.0 / kBpm; }

  std::shared_ptr<const bc::AudioClip> track_;
  bc::Mixer::VoiceId voice_ = bc::Mixer::kNoVoice;
  bool measuring_ = false;
  bool picture_ = false;
  std::vector<double> errors_;
  std::vector<bc::Object*> dots_;
  std::optional<int> resultMillis_;
};

// The click track: kClicks clicks at `bpm`, the first at `leadIn` seconds (mono, the mixer's
// rate), each a short decaying tone that starts at full level on its beat's first sample.
std::shared_ptr<const bc::AudioClip> makeClickTrack(double bpm, double leadIn, int clicks);
