// Mixer: the voices that play clips, summed into one stereo float stream at 48000 Hz.
//
// Threads: every call except mix() belongs to the main thread; mix() runs on the device's thread.
// They share one mutex that each side holds only for a few microseconds (no decoding or FFT under
// it; the voice table allocates under it only when it grows past 32 voices), and mix() never
// allocates or frees: the last reference to a clip is always dropped on the main thread.
//
// Voices are addressed by VoiceId; an id that was destroyed or never created is ignored by every
// call (queries return 0 / false / zeros), so a stale id cannot reach another voice.
//
// Playback position (the game's music clock), in seconds of the voice's clip (of the music it
// plays: a stretched clip's seconds are the source's, AudioClip::stretched):
//  - stopped or paused: the cued position, exactly;
//  - playing under mix(out, n): the frames handed out so far, so a simulated device advances it by
//    exactly the samples it consumed;
//  - playing under the timed mix(out, n, handedAt) a real device uses: the first frame of the last
//    buffer plus the frames the device has drained since, read off a DeviceTimeline fitted to the
//    recent handedAt stamps, so the callback thread's wake-up jitter does not reach the clock. It
//    moves every time it is read, never runs ahead of the samples handed to the device, and never
//    goes backwards except on an explicit setPosition() or a loop wrap. The device's output
//    latency (setOutputLatency: the buffering it granted) is taken off, so the position is what
//    the listener hears; a voice just started or cued reads its start until its first sample has
//    come through, exactly.
// A non-looping voice that runs out stops by itself with its position at the end of the clip;
// play() on a voice that sits at the end starts it again from 0.
//
// Streamed clips (AudioClip::streamed()) are decoded per voice into a ring buffer holding the
// frames around its position, by the mixer's decoder thread (started with the first streamed
// clip), which keeps it half a second ahead once a device has mixed or the voice's spectrum has
// been read; a voice nothing hears or analyses is never decoded. A device that runs faster than
// real time asks for more (setStreamAhead): the thread then keeps seconds ahead, refilling a
// quarter of that at a time in parts decoded at once on helper threads, so frames do not wait for
// it, and decodes a voice whose spectrum will be read (watchSpectrum) before it starts.
// Positions, spectra and mixed samples equal those of the same file decoded whole; what a late
// decoder has not reached mixes as silence while the position runs on, and spectrum() decodes what
// it needs itself rather than read a gap. A cue costs one seek of the decoder, a few milliseconds.
//
// Spectrum: magnitudes of a 1024-point real FFT (kissfft) over the 1024 samples of channel 0 that
// end at the current position (zeros before the clip's start), Blackman window, voice volume
// applied. Bin i is centred on i * 48000 / 1024 Hz, i = 0 .. 511. Scale: |X[i]| / sum(window), so a
// sine of amplitude A centred on a bin reads A / 2 there (0.5 at full scale) and a constant level
// reads itself in bin 0. All zeros when the voice is not playing.
// Off the frame: after a device without a sound card moves the voices for a frame it calls
// prepareSpectra(), which hands the spectrum the next read will ask for (the voice read last, at
// its new position) to the mixer's analyser threads (two where there are processors for them: a
// spectrum takes longer than a headless frame). While the frames keep moving the voice by the
// same number of samples, they compute the spectra of the next pumps ahead of them and sleep
// once they are far enough ahead (spectrum_foresight.h); so a steady headless frame finds its
// spectrum computed, copies it without taking a lock, and neither side spins. A read whose
// spectrum is not in hand (not foreseen, or still being computed) computes it itself, without
// waiting; the last one computed is kept, so repeated reads at one position analyse once. The
// values are the same either way: a spectrum depends only on the clip, the position and the
// volume.
//
// Buses: every voice plays on the music bus unless setBus() puts it on the effects bus. A bus has
// a volume (0..1, multiplied with the voice's), and the master has a mute. The master bus ends in
// a peak limiter (instant attack, 80 ms release, ceiling kLimiterCeiling) so a loud effect over
// the music is turned down for a moment instead of clipping; a sum that stays within full scale
// passes unchanged, sample for sample. Spectra ignore bus volumes and the mute: they show what the
// clip plays.
//
// Synchronised starts: playAt(voice, reference, seconds) starts a voice at the sample where the
// reference voice's clip reaches `seconds`, so an effect lands exactly on a music time. When that
// sample went out with an earlier buffer, the voice starts at the top of the next one (late by
// at most one buffer); a reference that is not playing starts it at once as well.
//
// Output: mono clips go equally to both channels.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/device_timeline.h"

namespace bc {

class SpectrumAnalyser;
namespace audio_detail {
class ClipStream;
class DecodePool;
}  // namespace audio_detail

class Mixer {
 public:
  using VoiceId = std::uint32_t;
  using Clock = std::chrono::steady_clock;
  static constexpr VoiceId kNoVoice = 0;
  static constexpr int kSampleRate = AudioClip::kSampleRate;
  static constexpr int kChannels = 2;  // mix() output
  static constexpr std::size_t kSpectrumBins = 512;
  static constexpr float kLimiterCeiling = 1.0f;  // full scale: the limit of the device

  enum class Bus : std::uint8_t { Music, Effects };

  Mixer();
  ~Mixer();  // destroy the device that calls mix() first
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // kNoVoice only when 65535 voices already exist.
  VoiceId createVoice();

  // Seconds between a buffer going to the device and its first sample being heard (a real
  // device's granted buffer; 0, the default, for the simulated one).
  void setOutputLatency(double seconds);
  double outputLatency() const;
  void destroyVoice(VoiceId id);

  // Stops the voice and cues it at 0.
  void setClip(VoiceId id, std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> clip(VoiceId id) const;

  void play(VoiceId id);   // from the cued position; no effect without a clip or when playing
  void stop(VoiceId id);   // stops and cues at 0
  void pause(VoiceId id);  // stops where the listener is; play() resumes there
  bool isPlaying(VoiceId id) const;

  void setLoop(VoiceId id, bool loop);
  bool loop(VoiceId id) const;
  void setVolume(VoiceId id, float volume);  // clamped to [0, 1]; NaN reads as 0
  float volume(VoiceId id) const;

  void setBus(VoiceId id, Bus bus);
  Bus bus(VoiceId id) const;
  void setBusVolume(Bus bus, float volume);  // clamped to [0, 1]; NaN reads as 0
  float busVolume(Bus bus) const;
  void setMuted(bool muted);
  bool muted() const;

  // Cues the voice at 0 and starts it when `reference` reaches `referenceSeconds` (see above).
  void playAt(VoiceId id, VoiceId reference, double referenceSeconds);

  // Cues (or, while playing, jumps to) a position. Returns false when the value had to be
  // clamped — negative or NaN to 0, past the end to the end — or the voice has no clip, so the
  // caller can log it; the position is set either way.
  bool setPosition(VoiceId id, double seconds);
  double position(VoiceId id) const { return positionAt(id, Clock::now()); }
  // position() as it reads at `now` (a time at or after the last timed mix()).
  double positionAt(VoiceId id, Clock::time_point now) const;

  // Renders `frames` stereo frames (out holds frames * 2 floats), overwriting out.
  void mix(float* out, int frames);
  // The same for a real-time device; handedAt is when the buffer went to the device (steady
  // clock read in its callback) and anchors the position interpolation.
  void mix(float* out, int frames, Clock::time_point handedAt);
  // Moves every voice on by `frames` exactly as mix() would, without producing samples: for a
  // device nobody listens to. Streamed clips are not decoded for it.
  void advance(int frames);

  // Seconds the decoder thread keeps streamed voices ahead of their read head (0.5 by default),
  // for clips set from now on. More than the default also decodes the refills in parts on helper
  // threads, one per processor beyond the first (at most three). Main thread; ignored on the web.
  void setStreamAhead(double seconds);

  // Decodes each playing streamed voice up to `seconds` ahead of its read head now, on the
  // calling thread, as the decoder thread does in the background (for tests and tools that mix
  // faster than real time).
  void decodeAhead(double seconds);

  // Tells the mixer the voice's spectrum will be read, until its next setClip(): with the decoder
  // far ahead (setStreamAhead) its stream is then decoded from its cue at once, before it plays,
  // so its first frames do not wait. Otherwise it only starts decoding as a read would.
  void watchSpectrum(VoiceId id);

  // Main thread. Frames of a streamed voice the decoder thread has not reached are decoded here;
  // repeated reads at one position analyse once.
  void spectrum(VoiceId id, std::span<float, kSpectrumBins> out);
  // A summary of the spectrum (a visualiser's band levels): a plain function of the bins.
  static constexpr std::size_t kDigestValues = 8;
  using Digest = std::array<float, kDigestValues>;
  using DigestFn = Digest (*)(std::span<const float, kSpectrumBins> bins);
  // The spectrum and digest(spectrum), which is computed with the spectrum wherever that is
  // computed: a foreseen one's digest is ready too, and the frame only copies it.
  void spectrum(VoiceId id, std::span<float, kSpectrumBins> out, DigestFn digest, Digest& summary);
  // Has the analyser thread compute the spectrum of the voice whose spectrum was read last, at
  // its position now, and, when the pumps move it by `ahead` frames each, those of the next ones
  // (see above). Called by the untimed devices after each pump, with the frames it moved.
  void prepareSpectra(std::int64_t ahead = 0);
  // Main thread: how many spectrum reads so far found their spectrum computed ahead.
  std::uint64_t foreseenSpectra() const { return foreseenReads_; }

 private:
  struct Voice;

  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  double heardFrame(const Voice& v, Clock::time_point now) const;
  bool audible(const Voice& v, Clock::time_point now) const;
  void render(float* out, int frames);
  bool cue(VoiceId id, double seconds);
  bool feed(std::size_t slot, std::int64_t ahead, bool onlyHeard);
  static bool moving(const Voice& v);
  bool wantsSamples(const Voice& v) const;
  bool lowOn(const Voice& v) const;
  bool feedWanted() const;
  void wakeFeeder();
  void runFeeder();
  std::int64_t startOffset(Voice& v, int frames);
  void limit(float* out, int frames);

  mutable std::mutex mutex_;  // guards everything below except the spectrum's
  std::vector<Voice> voices_;
  bool timed_ = false;  // the last mix() was the timed one
  double latencyFrames_ = 0;
  DeviceTimeline timeline_{kSampleRate};  // the timed mix() calls' buffers
  bool mixing_ = false;                   // a device mixes: streams are decoded ahead for it
  float busVolume_[2] = {1.0f, 1.0f};
  bool muted_ = false;
  float limiterGain_ = 1.0f;

  // A spectrum depends on nothing but its key: the voice's clip, the position and the volume.
  struct SpectrumKey {
    VoiceId id = kNoVoice;
    std::uint32_t clipSerial = 0;
    std::int64_t endFrame = 0;
    float gain = 0.0f;
    DigestFn digest = nullptr;
    bool operator==(const SpectrumKey&) const = default;
  };
  // What a spectrum reads, held alive by its caller.
  struct SpectrumSource {
    SpectrumKey key;
    const AudioClip* clip = nullptr;
    audio_detail::ClipStream* stream = nullptr;
    bool loop = false;
  };
  // Takes the ring's lock itself, and the decoding and mixer locks only to decode: any thread.
  void gatherSpectrumInput(const SpectrumSource& job, std::span<float> input);
  // Main thread: the reader's analyser, and the spectrum it computed last, so repeated reads at
  // one position analyse once.
  std::unique_ptr<SpectrumAnalyser> analyser_;
  std::vector<float> spectrumInput_;
  struct ComputedSpectrum {
    SpectrumKey key;
    bool valid = false;
    std::array<float, kSpectrumBins> bins{};
    Digest digest{};
  };
  ComputedSpectrum computed_;
  std::uint64_t foreseenReads_ = 0;
  VoiceId spectrumVoice_ = kNoVoice;  // read last; guarded by mutex_
  class Foresight;                    // the spectra computed ahead on helper threads
  std::unique_ptr<Foresight> foresight_;

  // The decoder thread, started with the first streamed clip.
  static constexpr double kFeedAheadSeconds = 0.5;
  static constexpr std::int64_t kFeedChunk = 2048;  // frames per decode step
  static constexpr int kMaxDecodeHelpers = 3;
  // Guarded by mutex_. Far ahead (more than the default), a stream is refilled only once it has
  // room for a whole chunk, so every refill is long enough to decode in parts.
  std::int64_t feedAhead_ = static_cast<std::int64_t>(kFeedAheadSeconds * kSampleRate);
  std::int64_t feedChunk_ = kFeedChunk;
  bool farAhead_ = false;
  std::unique_ptr<audio_detail::DecodePool> decodePool_;  // far ahead only
  std::thread feeder_;
  std::mutex feederMutex_;  // guards the two flags below
  std::condition_variable feederWake_;
  bool feederQuit_ = false;
  bool feederWoken_ = false;
};

}  // namespace bc
