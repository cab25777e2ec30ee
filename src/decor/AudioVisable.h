// AudioVisable: eight smoothed frequency-band levels of the music on this object's audio source.
//
// Each frame: the 512-bin spectrum of channel 0 (Blackman window) is cut into bands of 2, 4, 8,
// ... 128 and 258 bins; a band's raw level is its bins weighted by their bin number, divided by the
// running bin count and times 10 (so the low bands weigh each bin more). Its buffered level jumps
// up to every new peak and falls by 0.005, then 1.2 times more each frame. The published level is
// the buffer over the band's highest raw level since creation; until a band has heard anything
// that is 0 / 0 (not a number), which the bars take as "leave the scale alone".
// Without an audio source the spectrum is never read and `samples` keeps what it holds.
#pragma once

#include <array>
#include <span>

#include "platform/audio/audio_source.h"
#include "platform/behaviour/behaviour.h"

class AudioVisable : public bc::Behaviour {
 private:
  bc::AudioSource* audioSource = nullptr;

 public:
  std::array<float, 512> samples{};

 private:
  std::array<float, 8> freqBand{};
  std::array<float, 8> bandBuffer{};
  std::array<float, 8> bufferDecrease{};
  std::array<float, 8> _freqBandHighest{};

 public:
  // The published levels, one per band, shared by every bar; the last analyser to run wins.
  static inline std::array<float, 8> _audioBandBuffer{};

  void onCreate() override;
  void onUpdate() override;

  // The eight raw band levels of a spectrum, as described above.
  static std::array<float, 8> frequencyBands(std::span<const float, 512> bins);

 private:
  void GetSpectrumAudioSource();
  void MakeFrequencyBands();
  void BandBuffer();
  void CreateAudioBands();
};
