/*
 * Plays a stored song with a light and a tick on the beats of its grid, and lets the player
 * correct that grid before it goes back to the songs page. open takes three mixer voices and
 * points the run clock at the song; onUpdate then turns taps into song times, has regrid refit the
 * first beat and schedules the next tick; close gives it all back. A valid voice_ marks the page
 * as open, and the button handlers do nothing without it. period_ and first_ together are the grid
 * shown, and a tempo change drops the taps, since beat numbers then mean other moments.
 */
#include "songs/SongPreview.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/SavedData.h"
#include "import/beat_grid.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/run_clock.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "songs/SongsPage.h"

namespace {

// A tick a beat, higher on the bar's first, so the player hears the grid against the song.
std::shared_ptr<const bc::AudioClip> makeTick(double pitch) {
  constexpr int rate = bc::AudioClip::kSampleRate;
  std::vector<float> samples(static_cast<std::size_t>(0.04 * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The envelope falls by a factor of e every 8 ms, so after 40 ms it is at e^-5, under 1% of
    // its start, and the clip ends without a click.
    samples[i] = static_cast<float>(0.5 * std::exp(-t / 0.008) * std::cos(2 * M_PI * pitch * t));
  }
  return bc::AudioClip::fromSamples(std::move(samples), 1, rate, "beat tick");
}

}  // namespace

void SongPreview::describe(bc::Fields<SongPreview>& f) {
  using P = SongPreview;
  f.required("Page", &P::Page);
  f("TapPad", &P::TapPad)("Flash", &P::Flash)("TitleText", &P::TitleText)(
      "TempoText", &P::TempoText)("FirstBeatText", &P::FirstBeatText)("BeatText", &P::BeatText)(
      "Songs", &P::Songs)("PreviewMusic", &P::PreviewMusic);
  f.method("Halve", &P::Halve);
  f.method("Double", &P::Double);
  f.method("ClearTaps", &P::ClearTaps);
  f.method("Use", &P::Use);
  f.method("Cancel", &P::Cancel);
}

SongPreview::~SongPreview() {
  close();
}

bool SongPreview::open(const songs::SongEntry& song) {
  if (!services().mixer || !services().assets || !Page || !(song.period > 0)) return false;
  std::string why;
  auto clip = services().assets->get<bc::AudioClip>("music/" + song.scene + ".ogg", why);
  if (!clip) {
    if (services().log) services().log->error("songs: the beat page cannot play: " + why);
    return false;
  }
  // The checks that can refuse a song come before this, so a failed open leaves a page already
  // showing as it was. close also restarts the preview music, which is why the pause comes after
  // it.
  close();
  bc::Mixer& mixer = *services().mixer;
  song_ = song;
  period_ = song.period;
  untappedFirst_ = first_ = song.firstBeat;
  taps_.clear();
  offset_ = services().prefs ? services().prefs->getInt(prefkey::GameTimeSpan, 0) / 1000.0 : 0.0;
  if (PreviewMusic) PreviewMusic->pause();
  voice_ = mixer.createVoice();
  mixer.setClip(voice_, clip);
  mixer.play(voice_);
  for (std::size_t i = 0; i < ticks_.size(); ++i) {
    ticks_[i] = mixer.createVoice();
    mixer.setBus(ticks_[i], bc::Mixer::Bus::Effects);
  }
  if (!tickClips_[0]) tickClips_ = {makeTick(1500), makeTick(2000)};
  // -1 stands for no tick started, so beat 0 still gets its own.
  nextTick_ = -1;
  if (services().runClock) services().runClock->follow(voice_);
  if (TitleText) TitleText->text = song.title;
  Page->setActive(true);
  showGrid();
  logGrid("opened");
  return true;
}

void SongPreview::close() {
  if (voice_ == bc::Mixer::kNoVoice || !services().mixer) return;
  // The clock lets go of the voice before the voice is destroyed.
  if (services().runClock) services().runClock->release();
  services().mixer->destroyVoice(voice_);
  for (auto& v : ticks_) services().mixer->destroyVoice(std::exchange(v, bc::Mixer::kNoVoice));
  voice_ = bc::Mixer::kNoVoice;
  if (Page) Page->setActive(false);
  if (PreviewMusic) PreviewMusic->play();
}

void SongPreview::Halve() {
  // Nothing slower than 40 BPM (1.5 s a beat): 0.5 s becomes 1 s, but 1 s would become 2 s and
  // stays.
  if (!shown() || period_ * 2 > 60.0 / 40) return;
  period_ *= 2;
  taps_.clear();  // taps along the old tempo say nothing of the new one's phase
  // The phase the taps gave is kept as the new base, the one ClearTaps returns to.
  untappedFirst_ = first_;
  nextTick_ = -1;
  showGrid();
  logGrid("halved");
}

void SongPreview::Double() {
  if (!shown() || period_ / 2 < 60.0 / 300) return;
  period_ /= 2;
  // With the first beat at 0.4 s and the period cut from 0.5 to 0.25 s, the remainder is 0.15 s
  // and the old first beat becomes beat 1.
  first_ = std::fmod(first_, period_);  // beat 0 stays the first at or after the start
  taps_.clear();
  untappedFirst_ = first_;
  nextTick_ = -1;
  showGrid();
  logGrid("doubled");
}

void SongPreview::ClearTaps() {
  if (!shown()) return;
  taps_.clear();
  first_ = untappedFirst_;
  nextTick_ = -1;
  showGrid();
  logGrid("taps cleared");
}

void SongPreview::Use() {
  if (!shown()) return;
  logGrid("used");
  const songs::SongEntry song = song_;
  const double period = period_, first = first_;
  close();
  if (Songs) Songs->regrid(song.scene, period, first);
}

void SongPreview::Cancel() {
  close();
}

void SongPreview::regrid() {
  if (taps_.size() < kMinTaps) {
    first_ = untappedFirst_;
    return;
  }
  songs::BeatGrid grid;
  grid.period = period_;
  // Each fit starts from the untapped beat, not from the last fit, so the taps are always measured
  // against the same base. When no grid comes back, first_ keeps its present value.
  grid.first = untappedFirst_;
  grid.seconds = song_.seconds;
  if (auto tapped = songs::gridFromTaps(grid, taps_)) {
    // A tempo the taps keep far from the one shown is not a tap-along but a mistake: the
    // tempo buttons are there for that, so only the phase is taken.
    if (std::abs(tapped->period / period_ - 1) < songs::kTapTempoAgreement) first_ = tapped->first;
  }
}

void SongPreview::showGrid() {
  char text[64];
  if (TempoText) {
    std::snprintf(text, sizeof text, "%.1f BPM", 60 / period_);
    TempoText->text = text;
  }
  if (FirstBeatText) {
    std::snprintf(text, sizeof text, "第一拍 %.3f 秒", first_);
    FirstBeatText->text = text;
    if (!taps_.empty()) FirstBeatText->text += "（已点 " + std::to_string(taps_.size()) + " 下）";
  }
}

void SongPreview::logGrid(const char* why) const {
  if (!services().log) return;
  char line[160];
  std::snprintf(line, sizeof line, "songs: beat page %s: %s %.6f bpm, first beat %.6f s, %zu taps",
                song_.scene.c_str(), why, 60 / period_, first_, taps_.size());
  services().log->info(line);
}

void SongPreview::onUpdate() {
  if (!shown()) return;
  bc::Mixer& mixer = *services().mixer;
  const bc::InputState* input = services().input;
  const bc::RunClock* clock = services().runClock;
  if (input && clock && input->tapped()) {
    const auto* pad = TapPad ? TapPad->get<bc::RectTransform>() : nullptr;
    if (input->spacePressed || !pad || pad->contains(input->pointer)) {
      const std::size_t before = taps_.size();
      // Presses that carry their own times are converted one by one; without them the clock's
      // present time stands in.
      if (input->tapTimes.empty())
        taps_.push_back(clock->time() - offset_);
      else
        for (const double t : input->tapTimes) taps_.push_back(clock->timeOf(t) - offset_);
      if (taps_.size() != before) {
        regrid();
        showGrid();
        if (taps_.size() >= kMinTaps) logGrid("tapped");
      }
    }
  }
  const double now = mixer.position(voice_);
  const double beats = (now - first_) / period_;
  // floor, not a plain cast: -0.3 before the first beat must give -1, which keeps the light and
  // the number off. With first_ 0.2, period_ 0.5 and now 1.25, beats is 2.1: beat 2 began 0.05 s
  // ago, the light is on and the text says 3.
  const long beat = static_cast<long>(std::floor(beats));
  const double since = now - (first_ + static_cast<double>(beat) * period_);
  if (Flash) Flash->setActive(beat >= 0 && since < kFlashSeconds);
  if (BeatText) BeatText->text = beat >= 0 ? std::to_string(beat % 4 + 1) : "";
  // The next beat's tick, started by the mixer on the song's own sample.
  const long next = beat + 1;
  // Handed over less than 0.2 s ahead, and once a beat thanks to nextTick_. In the example above
  // beat 3 falls at 1.7 s, so its tick is set up once now passes 1.5 s.
  if (next != nextTick_ && first_ + static_cast<double>(next) * period_ - now < 0.2) {
    const bc::Mixer::VoiceId v = ticks_[static_cast<std::size_t>(next) % ticks_.size()];
    mixer.setClip(v, tickClips_[next % 4 == 0 ? 1 : 0]);
    mixer.playAt(v, voice_, first_ + static_cast<double>(next) * period_);
    nextTick_ = next;
  }
  if (!mixer.isPlaying(voice_)) {
    // The song ended: play it again, the grid as it is.
    mixer.setPosition(voice_, 0);
    mixer.play(voice_);
    nextTick_ = -1;
  }
}
