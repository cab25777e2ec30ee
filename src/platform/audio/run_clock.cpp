#include "platform/audio/run_clock.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {
// An advance beyond this is a seek, not playback: a frame loop never stalls this long and still
// expects to catch up.
constexpr double kMaxAdvance = 2.0;  // seconds
}  // namespace

void RunClock::follow(Mixer::VoiceId voice) {
  if (!mixer_) return;
  voice_ = voice;
  following_ = true;
  last_ = mixer_->position(voice);
}

double RunClock::tick(double frameDt, double now) {
  now_ = now;
  dt_ = std::isfinite(frameDt) && frameDt > 0 ? frameDt : 0.0;
  if (held_) {
    dt_ = 0;
    return 0;
  }
  if (following_ && mixer_ && !mixer_->isPlaying(voice_)) following_ = false;
  if (!following_) {
    time_ += dt_;
    return dt_;
  }
  const double position = mixer_->position(voice_);
  const double advance = position - last_;
  last_ = position;
  dt_ = advance > 0 && advance < kMaxAdvance ? advance : 0.0;
  time_ = position;
  return dt_;
}

double RunClock::timeOf(double eventTime) const {
  if (!std::isfinite(eventTime)) return time_;
  const double age = std::clamp(now_ - eventTime, 0.0, dt_);
  return time_ - age;
}

}  // namespace bc
