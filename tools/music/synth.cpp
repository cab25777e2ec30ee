/*
 * Turns a score into stereo float samples by driving a FluidSynth synthesizer offline.
 * render_score creates the settings, then the synth, loads the soundfont, and applies each track's
 * program and mix controllers before any audio is pulled. schedule flattens notes and controller
 * changes into one list ordered by sample frame. The render loop then alternates between sending
 * the events that are due and writing audio up to the next one, so the frame position is the only
 * clock. A failure to create, load or render is thrown as std::runtime_error.
 */
#include "music/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace bc::music {

namespace {

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
using SettingsPtr = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using SynthPtr = std::unique_ptr<fluid_synth_t, SynthDeleter>;

// FluidSynth prints to stderr by default; a build tool should only speak when something fails,
// and failures are reported through return codes anyway.
void silence_fluidsynth() {
  for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
}

struct MidiEvent {
  std::size_t frame;
  bool on;
  int channel;   // 0-based
  int key;       // or the controller number, for a control change
  int velocity;  // or the controller value
  bool control = false;
};

// Rounds to the nearest frame instead of truncating, so floating-point error in a beat time cannot
// pull an event one frame early: 0.5 s at 48000 Hz is frame 24000.
std::size_t to_frame(double seconds, int sample_rate) {
  return static_cast<std::size_t>(std::llround(seconds * sample_rate));
}

// Each melodic note yields an on and an off event, a drum note just an on. Track channels count
// from 1 in the score and from 0 in FluidSynth, hence the subtraction.
std::vector<MidiEvent> schedule(const Score& score, int sample_rate) {
  std::vector<MidiEvent> events;
  events.reserve(score.notes.size() * 2);
  for (const NoteEvent& n : score.notes) {
    const Track& track = score.tracks[static_cast<std::size_t>(n.track)];
    const int channel = track.channel - 1;
    events.push_back(
        {to_frame(score.beat_seconds(n.beat), sample_rate), true, channel, n.key, n.velocity});
    if (!track.drums()) {
      events.push_back({to_frame(score.beat_seconds(n.beat + n.duration), sample_rate), false,
                        channel, n.key, 0});
    }
  }
  for (const ControlEvent& c : score.controls) {
    const int channel = score.tracks[static_cast<std::size_t>(c.track)].channel - 1;
    events.push_back({to_frame(score.beat_seconds(c.beat), sample_rate), false, channel,
                      c.controller, c.value, true});
  }
  // Offs before ons at the same frame, so a repeated note is released and struck again.
  std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
    // Control events carry on = false, so they too precede the note-ons of their frame and a new
    // note starts with the controller already changed. The stable sort keeps insertion order among
    // equals.
    if (a.frame != b.frame) return a.frame < b.frame;
    return !a.on && b.on;
  });
  return events;
}

}  // namespace

float StereoAudio::peak() const {
  float p = 0;
  for (const float s : left) p = std::max(p, std::abs(s));
  for (const float s : right) p = std::max(p, std::abs(s));
  return p;
}

std::string default_soundfont() {
  constexpr std::array<const char*, 3> kCandidates{"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                                   "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                                   "/usr/share/sounds/sf2/default-GM.sf2"};
  for (const char* path : kCandidates) {
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // so the search moves on to the next candidate.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

StereoAudio render_score(const Score& score, const std::string& soundfont_path, int sample_rate) {
  silence_fluidsynth();
  SettingsPtr settings(new_fluid_settings());
  if (!settings) throw std::runtime_error("cannot create FluidSynth settings");
  // The synth reads the sample rate when it is created, so the settings must be filled in before
  // new_fluid_synth.
  fluid_settings_setnum(settings.get(), "synth.sample-rate", sample_rate);
  fluid_settings_setnum(settings.get(), "synth.gain", score.gain);
  fluid_settings_setint(settings.get(), "synth.polyphony", 256);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 1);

  // Declared after settings, so it is destroyed first: FluidSynth requires the settings to outlive
  // the synth.
  SynthPtr synth(new_fluid_synth(settings.get()));
  if (!synth) throw std::runtime_error("cannot create the FluidSynth synthesizer");
  // The last argument resets the channels' presets, which is why loading has to come before the
  // program changes below.
  if (fluid_synth_sfload(synth.get(), soundfont_path.c_str(), 1) == FLUID_FAILED) {
    throw std::runtime_error("cannot load soundfont " + soundfont_path);
  }

  for (const Track& t : score.tracks) {
    const int ch = t.channel - 1;
    fluid_synth_program_change(synth.get(), ch, t.program);
    fluid_synth_cc(synth.get(), ch, 7, t.volume);
    fluid_synth_cc(synth.get(), ch, 10, t.pan);
    fluid_synth_cc(synth.get(), ch, 91, t.reverb);
    fluid_synth_cc(synth.get(), ch, 93, t.chorus);
  }

  StereoAudio audio;
  audio.sample_rate = sample_rate;
  // The buffers get their full size here because the loop writes into them by offset. Events at or
  // past this frame are never sent.
  const std::size_t total = to_frame(score.rendered_seconds(), sample_rate);
  audio.left.resize(total);
  audio.right.resize(total);

  // Voices per (channel, key), so overlapping strikes of one key from two lines are not cut
  // short by the first one's release.
  std::array<std::array<int, 128>, 16> sounding{};
  const std::vector<MidiEvent> events = schedule(score, sample_rate);
  constexpr std::size_t kMaxChunk = 4096;
  std::size_t frame = 0;
  std::size_t next = 0;
  while (frame < total) {
    while (next < events.size() && events[next].frame <= frame) {
      const MidiEvent& e = events[next++];
      if (e.control) {
        fluid_synth_cc(synth.get(), e.channel, e.key, e.velocity);
        continue;
      }
      // With two ons for one key the count is 2; the first off lowers it to 1 and sends nothing,
      // the second reaches 0 and releases the key.
      int& count = sounding[static_cast<std::size_t>(e.channel)][static_cast<std::size_t>(e.key)];
      if (e.on) {
        fluid_synth_noteon(synth.get(), e.channel, e.key, e.velocity);
        ++count;
      } else if (count > 0 && --count == 0) {
        fluid_synth_noteoff(synth.get(), e.channel, e.key);
      }
    }
    // After the loop above, the next event lies strictly beyond frame, so each pass advances. With
    // an event at frame 10000, the blocks from 0 end at 4096, 8192 and 10000.
    std::size_t until = std::min(total, frame + kMaxChunk);
    if (next < events.size()) until = std::min(until, events[next].frame);
    const int len = static_cast<int>(until - frame);
    if (fluid_synth_write_float(synth.get(), len, audio.left.data() + frame, 0, 1,
                                audio.right.data() + frame, 0, 1) != FLUID_OK) {
      throw std::runtime_error("FluidSynth failed while rendering");
    }
    frame = until;
  }
  return audio;
}

}  // namespace bc::music
