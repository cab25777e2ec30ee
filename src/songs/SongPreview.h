// The beat page of a song ("节拍"), over the songs page: the song plays from its start while a
// light flashes on every beat of its grid, and the player fixes the grid before the stage is laid
// again on it. "½×" and "2×" halve and double the tempo; tapping the pad along the beat (four
// taps at least) moves the first beat to where the taps put it (songs::gridFromTaps: only the
// phase, unless the taps keep another tempo). Taps are timed on the music clock as a run times
// them, the timing offset taken off, so a tap lands at its own music time. "重新点" forgets the
// taps, "使 用" lays the stage again on the grid shown (same scene, so its record stays),
// "取 消" leaves the song as it was.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "import/song_library.h"
#include "platform/audio/mixer.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class SongsPage;
namespace bc {
class AudioClip;
class AudioSource;
}  // namespace bc

class SongPreview : public bc::Behaviour {
 public:
  bc::Object* Page = nullptr;
  bc::Object* TapPad = nullptr;  // taps count inside its rectangle (or Space)
  bc::Object* Flash = nullptr;   // shown on each beat
  bc::Text* TitleText = nullptr;
  bc::Text* TempoText = nullptr;
  bc::Text* FirstBeatText = nullptr;
  bc::Text* BeatText = nullptr;  // the beat of the bar: 1 2 3 4
  SongsPage* Songs = nullptr;
  bc::AudioSource* PreviewMusic = nullptr;  // the carousel's preview, paused meanwhile

  static constexpr double kFlashSeconds = 0.1;
  static constexpr std::size_t kMinTaps = 4;

  static void describe(bc::Fields<SongPreview>& f);
  ~SongPreview() override;
  void onUpdate() override;

  // Opens the page on a stored song; false when its music cannot be played.
  bool open(const songs::SongEntry& song);
  void Halve();
  void Double();
  void ClearTaps();
  void Use();
  void Cancel();

  bool shown() const { return voice_ != bc::Mixer::kNoVoice; }
  double period() const { return period_; }
  double firstBeat() const { return first_; }
  const std::vector<double>& taps() const { return taps_; }

 private:
  void close();
  void regrid();
  void showGrid();
  void logGrid(const char* why) const;

  songs::SongEntry song_;
  bc::Mixer::VoiceId voice_ = bc::Mixer::kNoVoice;
  double offset_ = 0;         // the player's timing offset, seconds
  double period_ = 0.5;       // the tempo shown (after halving / doubling)
  double untappedFirst_ = 0;  // the first beat before the taps
  double first_ = 0;          // the first beat shown
  std::vector<double> taps_;  // song times of the taps since the last tempo change
  // Two tick voices in turn, so a tick still sounding is not cut by the next one's start.
  std::array<bc::Mixer::VoiceId, 2> ticks_{bc::Mixer::kNoVoice, bc::Mixer::kNoVoice};
  std::array<std::shared_ptr<const bc::AudioClip>, 2> tickClips_;  // beat, bar
  long nextTick_ = -1;                                             // the beat whose tick is started
};
